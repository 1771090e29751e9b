#pragma once
// A command of the window run on a thread of its own while the window's
// event loop keeps turning: the window paints, shows progress and takes a
// stop. The command reaches the window only through calls marshalled to its
// thread; a stop drops the calls not yet made.

#include <QObject>
#include <functional>
#include <memory>
#include <thread>

#include "core/CommandWatch.h"

class QEventLoop;

namespace karvo {

class BackgroundCommand : public QObject {
    Q_OBJECT
public:
    explicit BackgroundCommand(QObject* parent = nullptr);
    /// Stops a command still running and waits for its thread.
    ~BackgroundCommand() override;

    /// Runs `work` on a worker thread and turns the caller's event loop until
    /// it has ended. False when a stop was asked for meanwhile (whatever the
    /// work made of it). One command at a time: false at once while one runs.
    bool run(const std::function<void()>& work);
    /// `work` on a worker thread; `done` on this object's thread once it has
    /// ended, with whether a stop was asked for. False while one runs.
    bool start(std::function<void()> work, std::function<void(bool stopped)> done);

    bool running() const { return thread_ != nullptr; }
    /// Asks the running command to stop at its next check.
    void stop();
    bool stopAsked() const { return watch_.stopAsked.load(); }
    /// Asks for a stop and waits for the worker (the window closes). `done`
    /// is not called and run() returns false.
    void finish();

    /// What the command writes and the window reads while it runs.
    CommandWatch& watch() { return watch_; }

    // From the worker:
    /// Runs `call` on this object's thread and waits until it returned.
    /// Returns without it once a stop was asked for.
    void onWindow(const std::function<void()>& call);
    /// Runs `call` later on this object's thread unless a stop comes first.
    void post(std::function<void()> call);

signals:
    /// A command ended (its `done` has run).
    void ended(bool stopped);

private:
    void ending(unsigned generation);

    CommandWatch watch_;
    std::unique_ptr<std::thread> thread_;
    std::function<void(bool)> done_;
    QEventLoop* loop_ = nullptr;
    unsigned generation_ = 0;  // of the command running; posts of older ones are dropped
};

}  // namespace karvo
