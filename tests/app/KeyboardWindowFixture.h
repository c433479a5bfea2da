// The main window with the virtual keyboard: its page found, waited for
// until connected, read and lit, and its controls found on that page (other
// pages have controls of the same names).
#pragma once

#include "DeviceWindowFixture.h"

#include "devices/keyboard/VelmoraKeyboardDevice.h"

#include <QFontMetrics>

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
    // Visible single-line texts under `scope` wider than their control.
    QStringList ClippedTexts(ui::CControlUI* scope) {
        QStringList clipped;
        ui::CPaintManagerUI& pm = window->GetPaintManager();
        for (ui::CControlUI* c : scope->findChildren<ui::CControlUI*>()) {
            const QString cls = c->GetClass();
            if (cls != QLatin1String("LabelUI") && cls != QLatin1String("ButtonUI") &&
                cls != QLatin1String("OptionUI") && cls != QLatin1String("CheckBoxUI"))
                continue;
            if (!c->IsVisible() || !c->isVisibleTo(window.get()) || c->GetText().isEmpty() ||
                (c->GetTextStyle() & Qt::TextWordWrap))
                continue;
            const ui::TMargins t = c->GetTextPadding();
            const int need =
                QFontMetrics(pm.GetFont(c->GetFont())).horizontalAdvance(c->GetText()) + t.left +
                t.right;
            if (need > c->GetPos().width() + 1)
                clipped << c->GetName() + QStringLiteral(": ") + c->GetText();
        }
        return clipped;
    }
};

}  // namespace devwin
