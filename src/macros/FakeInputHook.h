// A capture backend that tests drive: events are injected from any thread
// with the times the test chooses; a start can be made to refuse.
#pragma once

#include "macros/FedInputHook.h"

#include <memory>
#include <mutex>

namespace macros {

class FakeInputHook : public FedInputHook {
public:
    // The instance that NUVARO_INPUT_BACKEND=fake selects.
    static std::shared_ptr<FakeInputHook> Shared();

    QString Name() const override { return QStringLiteral("fake"); }

    // Hands the event to the running capture (on the caller's thread);
    // false when none runs.
    bool Inject(const InputEvent& event) { return Deliver(event); }
    // Later starts refuse with this result; an ok result accepts again.
    void SetStartResult(const HookStartResult& result);
    int StartCount() const;

protected:
    HookStartResult OnStart() override;

private:
    mutable std::mutex settingsMutex_;
    HookStartResult startResult_;
    int starts_ = 0;
};

}  // namespace macros
