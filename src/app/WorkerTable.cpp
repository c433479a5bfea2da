/*
 * Manages a fixed set of worker slots, each one a platform::WorkerThread. Start wraps the body so
 * the thread names itself after its slot. StopAll first signals every slot and then waits for each
 * in turn with its own budget. The total wait can therefore reach the slot count times `perSlot`,
 * and the slots that did not finish are returned.
 */
#include "app/WorkerTable.h"

#include "platform/Debug.h"

#include <pthread.h>
#include <cstdio>

namespace app {

bool WorkerTable::Start(int slot, platform::WorkerThread::Body body) {
    // An out-of-range slot or an empty body is rejected. Otherwise the result is whatever the
    // slot's own Start reports.
    if (slot < 0 || slot >= kWorkerSlots || !body)
        return false;
    // Named "zr7-worker-N" so tools (top -H, /proc/PID/task/*/comm) and
    // tests can tell the slots apart.
    return slots_[slot].Start([slot, body = std::move(body)](const platform::StopEvent& stop) {
        // Thread names are limited to 16 bytes including the terminator. "zr7-worker-" takes 11 of
        // them, which leaves room for four digits, and snprintf truncates anything longer.
        char name[16];
        std::snprintf(name, sizeof name, "zr7-worker-%d", slot);
        pthread_setname_np(pthread_self(), name);
        body(stop);
    });
}

bool WorkerTable::IsRunning(int slot) const {
    return slot >= 0 && slot < kWorkerSlots && slots_[slot].IsRunning();
}

int WorkerTable::RunningCount() const {
    int n = 0;
    for (const auto& s : slots_)
        n += s.IsRunning() ? 1 : 0;
    return n;
}

std::vector<int> WorkerTable::StopAll(std::chrono::milliseconds perSlot) {
    // Asking every slot to stop before waiting lets them wind down in parallel instead of one
    // after another.
    for (auto& s : slots_)
        s.RequestStop();
    std::vector<int> late;
    for (int i = 0; i < kWorkerSlots; ++i) {
        if (!slots_[i].WaitFor(perSlot)) {
            platform::DebugLineF("worker slot %d did not stop in time", i);
            late.push_back(i);
        }
    }
    return late;
}

}  // namespace app
