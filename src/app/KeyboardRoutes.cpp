/*
 * Implements the keyboard-only routes: painting single keys and drag selections on the lighting
 * tab, filling and grouping custom colours, and the system tab's settings. AddKeyboardRoutes
 * registers their rows. The active keyboard is looked up from the device list on each call, so no
 * device pointer is held. The system settings live in three 32-bit words, each holding two 16-bit
 * fields. SystemWordEdit reads the words, lets a lambda set one half, stores them and saves the
 * profile. For settings the keyboard uses, it also writes the settings block with the screen size.
 * Every row is guarded by the active device being a keyboard, except the "key_" click row, which
 * is guarded by the lighting tab.
 */
#include "app/KeyboardRoutes.h"

#include "app/DeviceList.h"
#include "app/MainWnd.h"

#include "controls/DeviceKeyButtonUI.h"
#include "devices/PanelInterfaces.h"
#include "devices/keyboard/KeyboardLimits.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "panels/LightEdits.h"
#include "ui/UIContainer.h"
#include "ui/UIDefines.h"

namespace app {

namespace {

using K = MatchKind;
using E = const RouteEvent&;
using devices::CVelmoraKeyboardDevice;

// Masks the low 16-bit half of a system word.
constexpr uint32_t kLow = 0xFFFFu;

void SetLow(uint32_t& word, int value) {
    // Only the low half changes, and the value is cut to 16 bits. For example, 0x00050001 with 0
    // becomes 0x00050000.
    word = (word & ~kLow) | (uint32_t(value) & kLow);
}
void SetHigh(uint32_t& word, int value) {
    // Only the high half changes. For example, 0x00050001 with 2 becomes 0x00020001.
    word = (word & kLow) | (uint32_t(value) & kLow) << 16;
}

}  // namespace

KeyboardRoutes::KeyboardRoutes(CMainWnd& window, DeviceList& devices)
    : window_(window), devices_(devices) {}

CVelmoraKeyboardDevice* KeyboardRoutes::ActiveKeyboard() const {
    return dynamic_cast<CVelmoraKeyboardDevice*>(devices_.FindActiveDevice());
}

void KeyboardRoutes::WriteSettings(devices::CVelmoraUSBDevice& device) {
    const QSize screen = window_.ScreenSizeInDevicePixels();
    // Every settings write carries the window's current screen size in device pixels.
    device.WriteDeviceSettings(0, 0, 1, screen.width(), screen.height());
}

// --- Lighting tab -------------------------------------------------------------------

bool KeyboardRoutes::LightingTabShown() const {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    return keyboard && keyboard->GetFunctionTab() == devices::kTabLighting;
}

void KeyboardRoutes::PaintKey(int key) {
    // LightingTabShown has already confirmed a keyboard, so this second lookup is not checked for
    // null.
    if (LightingTabShown())
        ActiveKeyboard()->SetKeyColor(key);  // does nothing outside the custom mode
}

void KeyboardRoutes::PaintSelection(ui::CControlUI* picture) {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    // Only a container sender counts, and only selected buttons whose parent is that container are
    // painted.
    auto* panel = dynamic_cast<ui::CContainerUI*>(picture);
    if (!keyboard || !panel || keyboard->GetFunctionTab() != devices::kTabLighting)
        return;
    std::vector<int> keys;
    // The selected indexes are gathered first, so the whole selection goes to the keyboard in one
    // SetKeyColors call.
    for (int k = 0; k < keyboard->GetKeyCount(); ++k)
        if (controls::CDeviceKeyButtonUI* button = keyboard->GetKeyButton(k))
            if (button->IsSelected() && button->GetParent() == panel)
                keys.push_back(k);
    // An empty selection writes nothing.
    if (!keys.empty())
        keyboard->SetKeyColors(keys);  // does nothing outside the custom mode
}

void KeyboardRoutes::FillKeys(int flag) {
    if (CVelmoraKeyboardDevice* keyboard = ActiveKeyboard())
        keyboard->FillFixedColor(flag);
}

void KeyboardRoutes::SelectCustomGroup(int group) {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    // Groups outside 0 to kCustomColorSlots - 1 are ignored, with nothing stored.
    if (!keyboard || group < 0 || group >= devices::keyboard::kCustomColorSlots)
        return;
    // The group is a field of the light words: stored, saved and written
    // with the settings block (byte 25) like every light edit ...
    panels::ApplyLightEdit(*keyboard, [group](devices::LightWords& w) {
        panels::LightFields::SetCustomGroup(w, group);
    });
    // ... and its colours from the profile show and reach the keyboard's slot.
    keyboard->SelectCustomSlot(group);
    keyboard->LoadCustomColors();
}

// --- System tab ---------------------------------------------------------------------

void KeyboardRoutes::SystemWordEdit(
    const std::function<void(uint32_t& w1, uint32_t& w2, uint32_t& w3)>& edit, bool writeDevice) {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    if (!keyboard)
        return;
    // The words are edited on a copy and stored back whole, so one half changes and the other
    // fields stay as they were.
    profiles::KeyboardSystemSettings words = keyboard->GetSystemWords();
    edit(words.word1, words.word2, words.word3);
    keyboard->SetSystemWords(words);
    keyboard->SaveProfile();
    if (writeDevice)
        WriteSettings(*keyboard);
}

void KeyboardRoutes::SetReportRate(int index) {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    if (!keyboard)
        return;
    // An out-of-range index falls back to option 0 instead of being ignored, and the same index
    // goes to both the option and the word.
    if (index < 0 || index >= devices::keyboard::kReportRateOptions)
        index = 0;
    keyboard->SetReportRateOption(index);
    // The report rate is the high half of word 2, and rollover is its low half.
    SystemWordEdit([index](uint32_t&, uint32_t& w2, uint32_t&) { SetHigh(w2, index); }, true);
}

void KeyboardRoutes::SetWinLock(bool on) {
    // Win lock is the high half of word 3, and "wflag" is its low half.
    SystemWordEdit([on](uint32_t&, uint32_t&, uint32_t& w3) { SetHigh(w3, on ? 1 : 0); }, true);
}

void KeyboardRoutes::SetWFlag(bool on) {
    SystemWordEdit([on](uint32_t&, uint32_t&, uint32_t& w3) { SetLow(w3, on ? 1 : 0); }, true);
}

void KeyboardRoutes::SetRollover(bool on) {
    SystemWordEdit([on](uint32_t&, uint32_t& w2, uint32_t&) { SetLow(w2, on ? 1 : 0); }, true);
}

void KeyboardRoutes::SetRepeatRate() {
    if (CVelmoraKeyboardDevice* keyboard = ActiveKeyboard()) {
        // The rate is read back from the keyboard rather than from the event. It occupies the low
        // half of word 1, in the profile only.
        const int rate = keyboard->GetRepeatRate();
        SystemWordEdit([rate](uint32_t& w1, uint32_t&, uint32_t&) { SetLow(w1, rate); }, false);
    }
}

void KeyboardRoutes::SetRepeatDelay(int index) {
    if (CVelmoraKeyboardDevice* keyboard = ActiveKeyboard()) {
        // The value returned by SetRepeatDelay, not the raw index, goes into the high half of word
        // 1.
        const int shown = keyboard->SetRepeatDelay(index);
        SystemWordEdit([shown](uint32_t& w1, uint32_t&, uint32_t&) { SetHigh(w1, shown); }, false);
    }
}

void KeyboardRoutes::ClearRepeatTest() {
    if (CVelmoraKeyboardDevice* keyboard = ActiveKeyboard())
        keyboard->ClearRepeatTest();
}

// --- Rows -----------------------------------------------------------------------------

void AddKeyboardRoutes(NotifyRouter& router, KeyboardRoutes& r) {
    // One guard is shared by every row built through `row`, so each of them applies only while a
    // keyboard is active.
    const std::function<bool()> keyboard = [&r] { return r.ActiveKeyboard() != nullptr; };
    auto row = [&keyboard](const char* name, MatchKind kind, RouteHandler handler) {
        return RouteRow{QString::fromLatin1(name), kind, std::move(handler), keyboard};
    };

    // The "key_" row's guard is the lighting tab, so on other tabs it does not match and the
    // general key rows handle the click.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_CLICK),
               {
                   // A key on the lighting tab is painted; on the key tab
                   // the general key rows select it.
                   RouteRow{QStringLiteral("key_"), K::Prefix, [&r](E e) { r.PaintKey(e.index); },
                            [&r] { return r.LightingTabShown(); }},
                   row("custom_bright_color_btn", K::Name, [&r](E) { r.FillKeys(1); }),
                   row("custom_off_color_btn", K::Name, [&r](E) { r.FillKeys(0); }),
                   row("reset_repeat_btn", K::Name, [&r](E) { r.ClearRepeatTest(); }),
               });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_SELECTCHANGED),
               {
                   row("polling_rate_option_", K::Prefix,
                       [&r](E e) {
                           // As with the key panel's options, only the newly selected option acts.
                           if (e.Selected())
                               r.SetReportRate(e.index);
                       }),
                   row("repeat_delay_check_", K::Prefix,
                       [&r](E e) {
                           if (e.Selected())
                               r.SetRepeatDelay(e.index);
                       }),
                   row("winlockflag_option", K::Name, [&r](E e) { r.SetWinLock(e.Selected()); }),
                   row("wflag_option", K::Name, [&r](E e) { r.SetWFlag(e.Selected()); }),
                   row("6flag_option", K::Name, [&r](E e) { r.SetRollover(e.Selected()); }),
               });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_VALUECHANGED),
               {
                   row("repeat_rate_slider", K::Name, [&r](E) { r.SetRepeatRate(); }),
               });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT),
               {
                   row("light_combo_custommodeSelect", K::Name,
                       [&r](E) {
                           // The group comes from the light panel's combo, and SelectCustomGroup
                           // checks its range.
                           if (devices::CVelmoraKeyboardDevice* k = r.ActiveKeyboard())
                               if (devices::ILightPanel* panel = k->GetLightPanel())
                                   r.SelectCustomGroup(panel->GetCustomGroup());
                       }),
               });
    // Sent when a drag selection on the key picture ends; the sender is the picture, whose
    // selected child buttons are painted.
    router.Add(
        QStringLiteral("click_select_end"),
        {
            row("keyboard_device_key_light", K::Name, [&r](E e) { r.PaintSelection(e.sender); }),
        });
}

}  // namespace app
