#pragma once
// What the computing commands see of the main window: busy cursor, beep,
// message boxes, the elapsed-time panel, the editors and the report.

#include "pipeline/Computation.h"

namespace karvo {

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

private:
    Tmain& window_;
    Services& services_;
    bool busy_ = false;
};

}  // namespace karvo
