// One access group of the command set: BeginAccess, the reads or writes,
// EndAccess. Once BeginAccess has been sent, EndAccess is sent on every
// path, also when a step fails or the caller returns early.
#pragma once

#include "hid/Commands.h"

namespace devices {

class AccessGroup {
public:
    explicit AccessGroup(hid::CommandChannel& channel) : channel_(channel) {}
    ~AccessGroup() { End(); }
    AccessGroup(const AccessGroup&) = delete;
    AccessGroup& operator=(const AccessGroup&) = delete;

    int Begin() {
        begun_ = true;
        return hid::BeginAccess(channel_);
    }
    // Sends EndAccess once; 1 when nothing was begun.
    int End() {
        if (!begun_)
            return hid::kResultOk;
        begun_ = false;
        return hid::EndAccess(channel_);
    }
    // Ends the group and gives its result: the step's code when it failed,
    // else EndAccess's.
    int Finish(int stepResult) {
        const int end = End();
        return stepResult != hid::kResultOk ? stepResult : end;
    }

private:
    hid::CommandChannel& channel_;
    bool begun_ = false;
};

}  // namespace devices
