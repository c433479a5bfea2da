#include "app/KeyboardRoutes.h"

#include "app/DeviceList.h"
#include "app/MainWnd.h"

#include "controls/DeviceKeyButtonUI.h"
#include "devices/PanelInterfaces.h"
#include "devices/keyboard/KeyboardLimits.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "panels/LightEdits.h"
#include "profiles/JsonFile.h"
#include "ui/UIContainer.h"
#include "ui/UIDefines.h"
#include "ui/UIResourceManager.h"

namespace app {

namespace {

using K = MatchKind;
using E = const RouteEvent&;
using devices::CVelmoraKeyboardDevice;

constexpr uint32_t kLow = 0xFFFFu;

void SetLow(uint32_t& word, int value) {
    word = (word & ~kLow) | (uint32_t(value) & kLow);
}
void SetHigh(uint32_t& word, int value) {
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
    device.WriteDeviceSettings(0, 0, 1, screen.width(), screen.height());
}

void KeyboardRoutes::ShowMessageText(const char* textId, int count) {
    QString text = QString::fromLatin1(textId);
    if (count >= 0) {
        // The language's text with the number in it; the message box shows
        // a text that is no id as it is.
        const QString translated = ui::CResourceManager::GetInstance()->GetText(text);
        if (!translated.isEmpty())
            text = QString(translated).replace(QLatin1String("%d"), QString::number(count));
    }
    window_.ShowMessage(QStringLiteral("msg_title"), text, 0);
}

// --- Lighting tab -------------------------------------------------------------------

void KeyboardRoutes::ClickKey(int key) {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    if (!keyboard)
        return;
    switch (keyboard->GetFunctionTab()) {
        case devices::kTabLighting:
            keyboard->SetKeyColor(key);
            break;
        case devices::kTabKeys:
            // Nothing to edit without a readable profile.
            if (!profiles::readjsonFile(keyboard->GetProfilePath()).isNull())
                keyboard->SelectKey(key);
            break;
        default:
            break;
    }
}

void KeyboardRoutes::PaintSelection(ui::CControlUI* picture) {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    auto* panel = dynamic_cast<ui::CContainerUI*>(picture);
    if (!keyboard || !panel || keyboard->GetFunctionTab() != devices::kTabLighting)
        return;
    std::vector<int> keys;
    for (int k = 0; k < keyboard->GetKeyCount(); ++k)
        if (controls::CDeviceKeyButtonUI* button = keyboard->GetKeyButton(k))
            if (button->IsSelected() && button->GetParent() == panel)
                keys.push_back(k);
    if (!keys.empty())
        keyboard->SetKeyColors(keys);  // does nothing outside the custom mode
}

void KeyboardRoutes::FillKeys(int flag) {
    if (CVelmoraKeyboardDevice* keyboard = ActiveKeyboard())
        keyboard->FillFixedColor(flag);
}

void KeyboardRoutes::SelectCustomGroup(int group) {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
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
    if (index < 0 || index >= devices::keyboard::kReportRateOptions)
        index = 0;
    keyboard->SetReportRateOption(index);
    SystemWordEdit([index](uint32_t&, uint32_t& w2, uint32_t&) { SetHigh(w2, index); }, true);
}

void KeyboardRoutes::SetWinLock(bool on) {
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
        const int rate = keyboard->GetRepeatRate();
        SystemWordEdit([rate](uint32_t& w1, uint32_t&, uint32_t&) { SetLow(w1, rate); }, false);
    }
}

void KeyboardRoutes::SetRepeatDelay(int index) {
    if (CVelmoraKeyboardDevice* keyboard = ActiveKeyboard()) {
        const int shown = keyboard->SetRepeatDelay(index);
        SystemWordEdit([shown](uint32_t& w1, uint32_t&, uint32_t&) { SetHigh(w1, shown); }, false);
    }
}

void KeyboardRoutes::ClearRepeatTest() {
    if (CVelmoraKeyboardDevice* keyboard = ActiveKeyboard())
        keyboard->ClearRepeatTest();
}

// --- Key panel ------------------------------------------------------------------------

devices::IKeyPanel* KeyboardRoutes::ShownKeyPanel() const {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    devices::IKeyPanel* panel = keyboard ? keyboard->KeyPanel() : nullptr;
    return panel && panel->IsKeyPanelShown() ? panel : nullptr;
}

void KeyboardRoutes::ShowKeyButtons(bool editing) {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    devices::IKeyPanel* panel = keyboard ? keyboard->KeyPanel() : nullptr;
    if (!panel)
        return;
    panel->EnableKeyButtons(editing);
    if (!editing)
        panel->EnableDownload(!keyboard->KeysMatchDevice());
}

void KeyboardRoutes::SaveKey() {
    devices::IKeyPanel* panel = ShownKeyPanel();
    if (panel && ActiveKeyboard()->StoreSelectedKeyAction(panel->ReadAction()))
        ShowKeyButtons(true);
}

void KeyboardRoutes::CaptureKey(devices::IKeyPanel& panel, int linuxCode) {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    if (!keyboard || keyboard->KeyPanel() != &panel)
        return;
    if (panel.CaptureKey(linuxCode))
        SaveKey();
}

void KeyboardRoutes::FunctionSelected() {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
        panel->ShowSelectedFunction();
        SaveKey();
    }
}

void KeyboardRoutes::RepeatModeSelected() {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
        panel->ShowRepeatCountRow();
        SaveKey();
    }
}

void KeyboardRoutes::ModifierSelected(int n) {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
        panel->SelectModifier(n);
        SaveKey();
    }
}

void KeyboardRoutes::KeyEditLeft() {
    if (devices::IKeyPanel* panel = ShownKeyPanel(); panel && panel->HasPendingEdit())
        SaveKey();
}

void KeyboardRoutes::DefaultKey() {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
        panel->ShowDefaultAction();
        SaveKey();
    }
}

void KeyboardRoutes::CancelKey() {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
        ActiveKeyboard()->StoreSelectedKeyAction(panel->RestoreSelectedAction());
        ShowKeyButtons(false);
    }
}

void KeyboardRoutes::DownloadKeys() {
    CVelmoraKeyboardDevice* keyboard = ActiveKeyboard();
    if (!keyboard)
        return;
    if (devices::IKeyPanel* panel = ShownKeyPanel(); panel && panel->HasPendingEdit())
        SaveKey();
    const int macros = keyboard->DownloadMacros(keyboard->CollectMacros());
    if (macros > 0) {
        ShowMessageText("message_text_16", macros);
        return;
    }
    if (macros != 0 || keyboard->DownloadCurrentKeys(0) != devices::kDone) {
        ShowMessageText("message_text_7");
        return;
    }
    ShowKeyButtons(false);
}

// --- Rows -----------------------------------------------------------------------------

void AddKeyboardRoutes(NotifyRouter& router, KeyboardRoutes& r) {
    const std::function<bool()> keyboard = [&r] { return r.ActiveKeyboard() != nullptr; };
    auto row = [&keyboard](const char* name, MatchKind kind, RouteHandler handler) {
        return RouteRow{QString::fromLatin1(name), kind, std::move(handler), keyboard};
    };

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_CLICK),
               {
                   row("key_", K::Prefix, [&r](E e) { r.ClickKey(e.index); }),
                   row("custom_bright_color_btn", K::Name, [&r](E) { r.FillKeys(1); }),
                   row("custom_off_color_btn", K::Name, [&r](E) { r.FillKeys(0); }),
                   row("reset_repeat_btn", K::Name, [&r](E) { r.ClearRepeatTest(); }),
                   row("key_butt_keysave", K::Name, [&r](E) { r.SaveKey(); }),
                   row("key_butt_keydefalut", K::Name, [&r](E) { r.DefaultKey(); }),
                   row("key_butt_keycancel", K::Name, [&r](E) { r.CancelKey(); }),
                   row("key_butt_prosave", K::Name, [&r](E) { r.DownloadKeys(); }),
               });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_SELECTCHANGED),
               {
                   row("polling_rate_option_", K::Prefix,
                       [&r](E e) {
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
                   row("key_ComBox_check_", K::Prefix,
                       [&r](E e) {
                           if (e.Selected())
                               r.ModifierSelected(e.index);
                       }),
               });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_VALUECHANGED),
               {
                   row("repeat_rate_slider", K::Name, [&r](E) { r.SetRepeatRate(); }),
               });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT),
               {
                   row("light_combo_custommodeSelect", K::Name,
                       [&r](E) {
                           if (devices::CVelmoraKeyboardDevice* k = r.ActiveKeyboard())
                               if (devices::ILightPanel* panel = k->GetLightPanel())
                                   r.SelectCustomGroup(panel->GetCustomGroup());
                       }),
                   row("keyset_function_combo", K::Name, [&r](E) { r.FunctionSelected(); }),
                   row("keyset_macro_over_combo", K::Name, [&r](E) { r.RepeatModeSelected(); }),
               });
    for (const char* combo :
         {"keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo",
          "keyset_mousedpi_combo", "keyset_media_combo", "keyset_system_combo",
          "keyset_macro_combo", "keyset_gunkey_combo", "keyset_combokey_combo"})
        router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT),
                   row(combo, K::Name, [&r](E) { r.SaveKey(); }));
    for (const char* edit :
         {"keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit",
          "keyset_mouseswing_speed_edit", "keyset_mousewheel_num_edit",
          "keyset_mousewheel_delay_edit", "keyset_mousewheel_speed_edit",
          "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit", "keyset_macro_cycle_edit"})
        router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_KILLFOCUS),
                   row(edit, K::Name, [&r](E) { r.KeyEditLeft(); }));

    router.Add(
        QStringLiteral("click_select_end"),
        {
            row("keyboard_device_key_light", K::Name, [&r](E e) { r.PaintSelection(e.sender); }),
        });
}

}  // namespace app
