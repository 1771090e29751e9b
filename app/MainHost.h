#pragma once
// What the computing commands see of the main window: busy cursor, beep,
// message boxes, the elapsed-time panel, the editors and the report.

#include <functional>
#include <vector>

#include "pipeline/Computation.h"

namespace karvo {

class BackgroundCommand;
class Services;
class Tmain;

class TmainHost final : public PipelineHost {
public:
    TmainHost(Tmain& window, Services& services) : window_(window), services_(services) {}
    ~TmainHost() override;

    void showPlainMessage(const std::string& text) override;
    void setBusyCursor(bool busy) override;
    void beep() override;
    void showStopMessage(const std::string& text) override;
    void setElapsedText(const std::string& text) override;
    void showEditors() override;
    bool plotPageActive() override;
    void obrinfo() override;
    void reportChanged(const ReportDocument& report) override;
    /// The window's own report document shown (a long one moves into its view).
    void adoptReport(ReportDocument& report);

private:
    Tmain& window_;
    Services& services_;
    bool busy_ = false;
};

/// The host of a command run on a worker thread. A plain message is shown at
/// once and the command waits for it; everything else the command asks of
/// the window is kept and done, in the order asked, by replay() on the
/// window's thread once the command has ended and its results are the
/// window's. A stopped command is not replayed: the window stays as it was.
class DeferredHost final : public PipelineHost {
public:
    /// `report` is the window's report document, as replay() finds it.
    DeferredHost(TmainHost& window, BackgroundCommand& runner, ReportDocument& report)
        : window_(window), runner_(runner), report_(report) {}

    void showPlainMessage(const std::string& text) override;
    void setBusyCursor(bool busy) override;
    void beep() override;
    void showStopMessage(const std::string& text) override;
    void setElapsedText(const std::string& text) override;
    void showEditors() override;
    /// Whether the plot page is active is asked on the window's thread, in replay.
    bool plotPageActive() override { return true; }
    void obrinfo() override;
    void reportChanged(const ReportDocument& report) override;

    /// The command wrote (part of) a report: the window takes its document.
    bool reportWritten() const { return reportWritten_; }
    void replay();

private:
    void later(std::function<void()> call) { calls_.push_back(std::move(call)); }

    TmainHost& window_;
    BackgroundCommand& runner_;
    ReportDocument& report_;
    std::vector<std::function<void()>> calls_;  // written by the worker, replayed after it
    bool reportWritten_ = false;
};

}  // namespace karvo
