// The keyboard page: binding, refresh, key marks, function tabs and the
// option controls of the system tab.
#include "controls/DeviceKeyButtonUI.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "platform/Debug.h"
#include "ui/UIList.h"
#include "ui/UIManager.h"

namespace devices {

using namespace devices::keyboard;

namespace {
// Each child of the key picture is compared against this class name before the dynamic_cast, so a
// key button reporting another class name is not bound.
constexpr char kKeyButtonClass[] = "DeviceKeyButton";
}  // namespace

// --- Binding -----------------------------------------------------------------------

void CVelmoraKeyboardDevice::BuildPage() {
    page_.Bind(*this);
    // The panel pointers and tables are cleared before anything is bound, so a rebuild never keeps
    // pointers from the previous page.
    keyPanel_ = nullptr;
    macroPanel_ = nullptr;
    ClearPageTables();
    // With no page XML path, only the base BuildPage runs: no notifier, key buttons or panels are
    // bound. keyPanel_ and macroPanel_ stay null, which RebuildKeyInfoList, SelectKey and
    // SelectFnKey check before using them.
    if (GetPageXmlPath().isEmpty()) {
        CVelmoraUSBDevice::BuildPage();  // empties the tables
        return;
    }
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->AddNotifier(this);
    // The key picture becomes the select panel. Only its direct children are scanned, so key
    // buttons nested deeper are not bound.
    if (ui::CContainerUI* picture = page_.KeyPicture()) {
        SetSelectPanel(picture);
        for (int i = 0; i < picture->GetCount(); ++i) {
            ui::CControlUI* child = picture->GetItemAt(i);
            if (child && child->GetClass() == QLatin1String(kKeyButtonClass))
                if (auto* button = dynamic_cast<controls::CDeviceKeyButtonUI*>(child))
                    BindKeyButton(button);
        }
    }
    BindKeyboardPanels();
    // All ones means nothing has been shown yet. OnLightTimer treats it like a tab switch and
    // copies the next frame to the page at once, without waiting for the preview copy period.
    shownGeneration_ = ~uint64_t(0);
}

// Binds the profile, light and key panels in that order. BindKeyPanels returns the macro and key
// panels for the wired keyboard, and these are kept for the null checks elsewhere.
void CVelmoraKeyboardDevice::BindKeyboardPanels() {
    BindProfilePanel();
    BindLightPanel();
    const KeyPanels panels = BindKeyPanels(hid::kKeyboardWired);
    macroPanel_ = panels.macro;
    keyPanel_ = panels.key;
}

// The preview is the key picture when the page has one; otherwise it is whatever select panel is
// set.
ui::CControlUI* CVelmoraKeyboardDevice::GetPreviewControl() const {
    return page_.KeyPicture() ? page_.KeyPicture() : GetSelectPanel();
}

// --- Refresh -------------------------------------------------------------------------

void CVelmoraKeyboardDevice::RefreshPage() {
    LoadLightPresets();
    RebuildKeyInfoList();
    if (ILightPanel* panel = GetLightPanel()) {
        panel->ShowLightParams(GetLightParams());
        panel->SetMusicColor(musicWords_);
    }
    // Re-selecting the current slot also stores and saves it when lightState_, the profile group
    // and the light info disagree.
    SelectCustomSlot(CurrentSlot());
    // Each system word packs two 16-bit fields. word3 high and low drive the two lock flags, word2
    // low drives rollover and word2 high the report rate, and word1 low is the repeat rate while
    // word1 high is the delay index. For example, word1 = 0x00030014 gives rate 20 and delay index
    // 3.
    page_.SetWinLock((systemWords_.word3 >> 16) != 0);
    page_.SetWFlag((systemWords_.word3 & 0xFFFF) != 0);
    page_.SetRollover((systemWords_.word2 & 0xFFFF) != 0);
    page_.SetRepeatRate(int(systemWords_.word1 & 0xFFFF));
    page_.SelectRepeatDelay(int(systemWords_.word1 >> 16));
    page_.ClearRepeatTest();
    SetRepeatTestTip();
    SetReportRateOption(int(systemWords_.word2 >> 16));
    // Marks are drawn last so they reflect the assignments after the refresh.
    MarkKeys();
}

// Repeats only the delay selection, test tip and key info list of RefreshPage; lights, slots and
// the other options are left alone.
void CVelmoraKeyboardDevice::RefreshLanguage() {
    page_.SelectRepeatDelay(int(systemWords_.word1 >> 16));
    SetRepeatTestTip();
    RebuildKeyInfoList();
}

void CVelmoraKeyboardDevice::SetRepeatTestTip() {
    page_.SetRepeatTestTip(page_.Translate(QString::fromLatin1(names::kRepeatTestTip)));
}

void CVelmoraKeyboardDevice::SetReportRateOption(int index) {
    page_.SelectReportRate(index);
}

void CVelmoraKeyboardDevice::ShowFunctionTab(int pageType) {
    CVelmoraUSBDevice::ShowFunctionTab(pageType);
    // The layer key paints on the lighting tab; it cannot be remapped.
    if (controls::CDeviceKeyButtonUI* fn = GetKeyButton(kLayerKey)) {
        // Other tabs leave the layer key's enabled state as it was.
        if (pageType == kTabLighting)
            fn->SetEnabled(true);
        else if (pageType == kTabKeys)
            fn->SetEnabled(false);
    }
    shownGeneration_ = ~uint64_t(0);  // the lights show or go dark at the next tick
}

// Adds one line per present UI key, in key order, up to the smaller of assignments_ and
// kUiKeyCount. Keys without a row (18–20 and 104) get no line, so from key 18 on the list rows no
// longer match the key indexes.
void CVelmoraKeyboardDevice::RebuildKeyInfoList() {
    auto* list = dynamic_cast<ui::CListUI*>(page_.KeyInfoList());
    if (!list || !keyPanel_)
        return;
    list->RemoveAll();
    for (std::size_t k = 0; k < assignments_.size() && k < std::size_t(kUiKeyCount); ++k) {
        if (!UiKeyTable()[k].present)
            continue;
        auto* line = new ui::CListLabelElementUI();
        line->SetText(keyPanel_->DescribeAction(assignments_[k].current));
        list->Add(line);
    }
}

// --- Keys --------------------------------------------------------------------------------

void CVelmoraKeyboardDevice::MarkKeys() {
    // On the key tab with a second-layer key selected, the marks are those
    // of the second layer.
    if (GetFunctionTab() == kTabKeys && GetSelectedFnKey() >= 0)
        MarkKeyButtons(fnAssignments_, GetSelectedFnKey());
    else
        MarkKeyButtons(assignments_, GetSelectedKey());
}

void CVelmoraKeyboardDevice::ShowKeyAvailability() {
    // A key is enabled when the maps are not yet known or the key has a device position. The layer
    // key is disabled on the keys tab in either case.
    for (int k = 0; k < GetKeyCount(); ++k)
        if (controls::CDeviceKeyButtonUI* button = GetKeyButton(k))
            button->SetEnabled((!mapsKnown_ || maps_->OnDevice(k)) &&
                               !(k == kLayerKey && GetFunctionTab() == kTabKeys));
}

void CVelmoraKeyboardDevice::SelectKey(int keyIndex) {
    // The layer key and unmapped keys (once the maps are known) are refused before any selection
    // changes.
    if (keyIndex == kLayerKey || (mapsKnown_ && !maps_->OnDevice(keyIndex))) {
        platform::DebugLine(QStringLiteral("keyboard key %1 cannot be remapped").arg(keyIndex));
        return;
    }
    CVelmoraUSBDevice::SelectKey(keyIndex);
    // Clearing the second-layer selection makes MarkKeys mark from assignments_.
    CVelmoraUSBDevice::SelectFnKey(-1);
    if (keyPanel_)
        keyPanel_->ShowKeyPanel(true);
    // An index outside assignments_ still becomes the selection and shows the panel, but no entry
    // is loaded.
    if (keyIndex < 0 || keyIndex >= int(assignments_.size()))
        return;
    MarkKeys();
    if (keyPanel_)
        keyPanel_->SetKeyEntry(assignments_[std::size_t(keyIndex)]);
}

void CVelmoraKeyboardDevice::SelectFnKey(int keyIndex) {
    // Unlike SelectKey, this allows the layer key and keeps the first-layer selection; MarkKeys
    // uses fnAssignments_ only on the keys tab.
    if (mapsKnown_ && !maps_->OnDevice(keyIndex))
        return;
    CVelmoraUSBDevice::SelectFnKey(keyIndex);
    if (keyIndex < 0 || keyIndex >= int(fnAssignments_.size()))
        return;
    MarkKeys();
    if (keyPanel_)
        keyPanel_->SetKeyEntry(fnAssignments_[std::size_t(keyIndex)]);
}

}  // namespace devices
