#include "macros/FakeInputHook.h"

namespace macros {

std::shared_ptr<FakeInputHook> FakeInputHook::Shared() {
    static const std::shared_ptr<FakeInputHook> instance = std::make_shared<FakeInputHook>();
    return instance;
}

HookStartResult FakeInputHook::OnStart() {
    std::lock_guard lock(settingsMutex_);
    ++starts_;
    return startResult_;
}

void FakeInputHook::SetStartResult(const HookStartResult& result) {
    std::lock_guard lock(settingsMutex_);
    startResult_ = result;
}

int FakeInputHook::StartCount() const {
    std::lock_guard lock(settingsMutex_);
    return starts_;
}

}  // namespace macros
