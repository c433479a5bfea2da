#include "macros/FedInputHook.h"

namespace macros {

HookStartResult FedInputHook::Start(InputSink sink) {
    std::lock_guard lock(mutex_);
    const HookStartResult result = OnStart();
    sink_ = result.ok() ? std::move(sink) : InputSink();
    return result;
}

void FedInputHook::Stop() {
    std::lock_guard lock(mutex_);
    sink_ = {};
}

bool FedInputHook::IsRunning() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(sink_);
}

bool FedInputHook::Deliver(const InputEvent& event) {
    std::lock_guard lock(mutex_);
    if (!sink_)
        return false;
    sink_(event);
    return true;
}

}  // namespace macros
