// A capture backend that reports on the thread that feeds it: the window
// backend (fed by the main window) and the fake one (fed by tests).
#pragma once

#include "macros/InputHook.h"

#include <mutex>

namespace macros {

class FedInputHook : public InputHook {
public:
    HookStartResult Start(InputSink sink) override;
    void Stop() override;
    bool IsRunning() const override;

protected:
    // Hands the event to the running capture; false when none runs. The
    // sink runs under the lock, so Stop waits for a delivery in progress.
    bool Deliver(const InputEvent& event);
    // Called by Start before the sink is taken: a refusal, or ok.
    virtual HookStartResult OnStart() { return HookStartResult::Ok(); }

private:
    mutable std::mutex mutex_;
    InputSink sink_;
};

}  // namespace macros
