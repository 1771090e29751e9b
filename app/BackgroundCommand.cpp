#include "app/BackgroundCommand.h"

#include <QEventLoop>
#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace karvo {

BackgroundCommand::BackgroundCommand(QObject* parent) : QObject(parent) {}

BackgroundCommand::~BackgroundCommand() { finish(); }

bool BackgroundCommand::start(std::function<void()> work, std::function<void(bool stopped)> done) {
    if (running()) return false;
    watch_.reset();
    done_ = std::move(done);
    const unsigned generation = ++generation_;
    thread_ = std::make_unique<std::thread>([this, work = std::move(work), generation] {
        work();
        QMetaObject::invokeMethod(
            this, [this, generation] { ending(generation); }, Qt::QueuedConnection);
    });
    return true;
}

bool BackgroundCommand::run(const std::function<void()>& work) {
    bool stopped = true;
    QEventLoop loop;
    if (!start(work, [&](bool s) {
            stopped = s;
            loop.quit();
        }))
        return false;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    // The application quitting ends every event loop: the work must not
    // outlive what it uses on the caller's stack.
    if (running()) finish();
    return !stopped;
}

void BackgroundCommand::ending(unsigned generation) {
    if (generation != generation_ || !thread_) return;
    thread_->join();
    thread_.reset();
    const bool stopped = stopAsked();
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(stopped);
    emit ended(stopped);
}

void BackgroundCommand::stop() {
    if (running()) watch_.stopAsked.store(true);
}

void BackgroundCommand::finish() {
    if (!running()) return;
    watch_.stopAsked.store(true);
    thread_->join();
    thread_.reset();
    ++generation_;  // the queued end and posts of this command are dropped
    done_ = nullptr;
    if (loop_) loop_->quit();
}

void BackgroundCommand::post(std::function<void()> call) {
    const unsigned generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, call = std::move(call)] {
            if (generation == generation_ && !stopAsked()) call();
        },
        Qt::QueuedConnection);
}

namespace {

/// A call handed to the window's thread and the worker waiting for it.
struct Handover {
    std::mutex mutex;
    std::condition_variable returned;
    bool started = false;  // once started, the worker waits for its end
    bool done = false;
    bool abandoned = false;  // the worker went on without it
};

}  // namespace

void BackgroundCommand::onWindow(const std::function<void()>& call) {
    auto handover = std::make_shared<Handover>();
    // The call is copied: a worker that stops waiting leaves the stack it refers to.
    post([handover, call] {
        {
            std::lock_guard lock(handover->mutex);
            if (handover->abandoned) return;
            handover->started = true;
        }
        call();
        std::lock_guard lock(handover->mutex);
        handover->done = true;
        handover->returned.notify_all();
    });
    std::unique_lock lock(handover->mutex);
    while (!handover->done) {
        if (stopAsked() && !handover->started) {
            handover->abandoned = true;
            return;
        }
        handover->returned.wait_for(lock, std::chrono::milliseconds(20));
    }
}

}  // namespace karvo
