#include "macros/FakeInputHook.h"

namespace macros {

std::shared_ptr<FakeInputHook> FakeInputHook::Shared() {
    static const std::shared_ptr<FakeInputHook> instance = std::make_shared<FakeInputHook>();
    return instance;
}

HookStartResult FakeInputHook::Start(InputSink sink) {
    std::lock_guard lock(mutex_);
    ++starts_;
    sink_ = startResult_.ok() ? std::move(sink) : InputSink();
    return startResult_;
}

void FakeInputHook::Stop() {
    std::lock_guard lock(mutex_);
    sink_ = {};
}

bool FakeInputHook::IsRunning() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(sink_);
}

bool FakeInputHook::Inject(const InputEvent& event) {
    // Held while the sink runs, so Stop waits for an injection in progress.
    std::lock_guard lock(mutex_);
    if (!sink_)
        return false;
    sink_(event);
    return true;
}

void FakeInputHook::SetStartResult(const HookStartResult& result) {
    std::lock_guard lock(mutex_);
    startResult_ = result;
}

int FakeInputHook::StartCount() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

}  // namespace macros
