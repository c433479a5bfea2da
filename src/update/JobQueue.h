// A queue of jobs for one worker thread: the worker waits for the next job
// or its stop event, whichever comes first; nothing polls.
#pragma once

#include "platform/StopEvent.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace update {

template <class Job>
class JobQueue {
public:
    void Push(const std::vector<Job>& jobs) {
        {
            std::lock_guard lock(mutex_);
            jobs_.insert(jobs_.end(), jobs.begin(), jobs.end());
        }
        wake_.notify_all();
    }
    void Push(const Job& job) { Push(std::vector<Job>{job}); }

    // Waits for the next job; false once `stop` is set.
    bool Pop(const platform::StopEvent& stop, Job* job) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop.IsSet() || !jobs_.empty(); });
        if (stop.IsSet())
            return false;
        *job = jobs_.front();
        jobs_.pop_front();
        return true;
    }

    // Drops the waiting jobs and wakes the worker; call after setting its
    // stop event.
    void Close() {
        {
            std::lock_guard lock(mutex_);
            jobs_.clear();
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
};

}  // namespace update
