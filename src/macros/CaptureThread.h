// The thread of a capture backend and the pipe that asks it to stop. The
// body polls StopFd() together with its own descriptors and returns soon
// after it becomes readable, so a stop never waits for input.
#pragma once

#include <functional>
#include <thread>

namespace macros {

class CaptureThread {
public:
    CaptureThread() = default;
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;
    ~CaptureThread();  // Stop

    // Creates the stop pipe and runs `body` on a new thread; false (and
    // nothing started) when the pipe cannot be made.
    bool Start(std::function<void()> body);
    // Readable once a stop is asked for.
    int StopFd() const { return stopRead_; }
    // Asks the body to return and waits for it.
    void Stop();

private:
    int stopRead_ = -1;
    int stopWrite_ = -1;
    std::thread thread_;
};

}  // namespace macros
