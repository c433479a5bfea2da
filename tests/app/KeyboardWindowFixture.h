// The main window with the virtual keyboard: its page found, waited for
// until connected, read and lit, and its controls found on that page (other
// pages have controls of the same names).
#pragma once

#include "DeviceWindowFixture.h"

#include "devices/keyboard/VelmoraKeyboardDevice.h"


namespace devwin {

class KeyboardWindowTest : public DeviceWindowTest {
protected:
    devices::CVelmoraKeyboardDevice* Keyboard() {
        for (devices::CVelmoraUSBDevice* d : List().AllDevices())
            if (auto* k = dynamic_cast<devices::CVelmoraKeyboardDevice*>(d))
                return k;
        return nullptr;
    }
    // Connected, tables and settings read, light thread running, page shown.
    bool WaitKeyboardReady() {
        return testsupport::SpinUntil(
            [&] {
                devices::CVelmoraKeyboardDevice* k = Keyboard();
                app::CDeviceOptionUI* e = k ? EntryOf(k) : nullptr;
                return k && e && e->IsConnected() && k->IsKeyTableCurrent() &&
                       k->HasSettingsOfThisConnection() && k->IsLightThreadRunning() &&
                       k->isVisible() && window->isVisible();
            },
            5000ms);
    }
    ui::CControlUI* Kb(const char* name) {
        return Keyboard()->FindPageControl(QString::fromLatin1(name));
    }
    template <class T>
    T* KbAs(const char* name) {
        return dynamic_cast<T*>(Kb(name));
    }
};

}  // namespace devwin
