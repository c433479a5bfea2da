#include "macros/CaptureThread.h"

#include <fcntl.h>
#include <unistd.h>

namespace macros {

CaptureThread::~CaptureThread() {
    Stop();
}

bool CaptureThread::Start(std::function<void()> body) {
    Stop();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    stopRead_ = fds[0];
    stopWrite_ = fds[1];
    thread_ = std::thread(std::move(body));
    return true;
}

void CaptureThread::Stop() {
    if (stopWrite_ >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopWrite_, &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
    for (int* fd : {&stopRead_, &stopWrite_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

}  // namespace macros
