#include "panels/DeviceProfileUI.h"

#include "panels/PanelOptionGroups.h"
#include "platform/Debug.h"
#include "ui/UIButton.h"
#include "ui/UICombo.h"
#include "ui/UIControlFactory.h"
#include "ui/UIEdit.h"
#include "ui/UIList.h"
#include "ui/UIManager.h"

namespace panels {

using profiles::ProfileStatus;

const std::array<const char*, CDeviceProfileUI::kTabCount> CDeviceProfileUI::kTabNames = {
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

namespace {
// The spread button's look while the menu is closed and open.
constexpr char kMenuClosedImage[] = "file='profile/more.png' dest='7,7,23,23'";
constexpr char kMenuOpenImage[] = "file='profile/collapse.png' dest='7,7,23,23'";
}  // namespace

CDeviceProfileUI::~CDeviceProfileUI() = default;

QString CDeviceProfileUI::GetClass() const {
    return QString::fromLatin1(kClassName);
}

void* CDeviceProfileUI::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    if (name == QLatin1String(devices::kProfilePanelInterface))
        return static_cast<devices::IProfilePanel*>(this);
    return ui::CHorizontalLayoutUI::GetInterface(name);
}

ui::CControlUI* CDeviceProfileUI::Find(const char* name) const {
    return m_pManager ? m_pManager->FindSubControlByName(const_cast<CDeviceProfileUI*>(this),
                                                         QString::fromLatin1(name))
                      : nullptr;
}

ui::CComboUI* CDeviceProfileUI::Combo() {
    if (!combo_)
        combo_ = dynamic_cast<ui::CComboUI*>(Find("device_profile_combo"));
    return combo_;
}

ui::CEditUI* CDeviceProfileUI::NameEdit() {
    if (!nameEdit_)
        nameEdit_ = dynamic_cast<ui::CEditUI*>(Find("device_profile_name_edit"));
    return nameEdit_;
}

bool CDeviceProfileUI::FindTabs() {
    bool all = true;
    for (int i = 0; i < kTabCount; ++i) {
        if (!tabs_[std::size_t(i)])
            tabs_[std::size_t(i)] = dynamic_cast<ui::COptionUI*>(Find(kTabNames[std::size_t(i)]));
        all = all && tabs_[std::size_t(i)];
    }
    return all;
}

void CDeviceProfileUI::SetDeviceType(int type) {
    deviceType_ = type;
    list_.SetDeviceType(type);
}

void CDeviceProfileUI::SetProfileFolders(const QString& userFolder,
                                         const QString& defaultProfilePath) {
    list_.SetProfileFolders(userFolder, defaultProfilePath);
}

void CDeviceProfileUI::ShowModel() {
    ui::CComboUI* combo = Combo();
    if (!combo)
        return;
    const std::vector<QString>& names = list_.Names();
    bool same = combo->GetCount() == int(names.size());
    for (int i = 0; same && i < combo->GetCount(); ++i)
        same = combo->GetItemAt(i)->GetText() == names[std::size_t(i)];
    if (!same) {
        combo->RemoveAll();
        for (const QString& name : names) {
            auto* item = new ui::CListLabelElementUI();
            item->SetFixedHeight(kItemHeight);
            item->SetText(name);
            item->SetUserData(name);
            combo->Add(item);
        }
    }
    const int selected = list_.GetSelectedProfile();
    if (selected >= 0 && combo->GetCurSel() != selected)
        combo->SelectItem(selected, false, false);
    SetNameEditText(list_.GetSelectedName());
    combo->Invalidate();
}

void CDeviceProfileUI::Init() {
    ui::CHorizontalLayoutUI::Init();
    MakeOptionGroupsOwn(this);
}

void CDeviceProfileUI::InitProfileList() {
    if (!Combo())
        return;
    if (!list_.InitProfileList())
        platform::DebugLine(QStringLiteral("profile list could not be written"));
    ShowModel();
    ApplyTabVisibility();
}

void CDeviceProfileUI::ApplyTabVisibility() {
    for (const auto& [name, visible] : profiles::ProfileList::TabVisibility(deviceType_)) {
        if (ui::CControlUI* tab = Find(name.toLatin1().constData()))
            tab->SetVisible(visible);
    }
}

void CDeviceProfileUI::SelectFunctionTab(int tab) {
    if (!FindTabs())
        return;
    for (int i = 0; i < kTabCount; ++i)
        tabs_[std::size_t(i)]->Selected(i + 1 == tab, false);
}

ProfileStatus CDeviceProfileUI::ChangeList(const std::function<ProfileStatus()>& change) {
    if (!Combo())
        return ProfileStatus::kNothingToDo;
    const ProfileStatus status = change();
    ShowModel();
    return status;
}

bool CDeviceProfileUI::SelectProfile(int index, bool notify) {
    ui::CComboUI* combo = Combo();
    if (!combo || index < 0 || index >= combo->GetCount())
        return false;
    combo->SelectItem(index, false, notify);
    SetNameEditText(combo->GetItemAt(index)->GetText());
    const bool recorded = list_.SelectProfile(index);
    // The list file may have changed under us: show what it holds now.
    ShowModel();
    return recorded;
}

ProfileStatus CDeviceProfileUI::AddProfile() {
    return ChangeList([this] { return list_.AddProfile(); });
}

ProfileStatus CDeviceProfileUI::DeleteProfile() {
    return ChangeList([this] { return list_.DeleteProfile(); });
}

ProfileStatus CDeviceProfileUI::CopyProfile() {
    return ChangeList([this] { return list_.CopyProfile(); });
}

ProfileStatus CDeviceProfileUI::ImportProfile(const QString& path) {
    return ChangeList([this, &path] { return list_.ImportProfile(path); });
}

ProfileStatus CDeviceProfileUI::ExportProfile(const QString& path) {
    if (!Combo())
        return ProfileStatus::kNothingToDo;
    return list_.ExportProfile(path);
}

ProfileStatus CDeviceProfileUI::ResetProfile() {
    return ChangeList([this] { return list_.ResetProfile(); });
}

int CDeviceProfileUI::RenameProfile(const QString& name) {
    if (!Combo())
        return profiles::ProfileList::kRenameNameInUse;
    const int code = list_.RenameProfile(name);
    // A refused name stays in the edit so it can be corrected.
    if (code == profiles::ProfileList::kRenameDone)
        ShowModel();
    return code;
}

int CDeviceProfileUI::GetSelectedProfile() const {
    const auto* combo = combo_ ? combo_ : dynamic_cast<ui::CComboUI*>(Find("device_profile_combo"));
    return combo ? combo->GetCurSel() : -1;
}

QString CDeviceProfileUI::GetNameEditText() const {
    const auto* edit =
        nameEdit_ ? nameEdit_ : dynamic_cast<ui::CEditUI*>(Find("device_profile_name_edit"));
    return edit ? edit->GetText() : QString();
}

void CDeviceProfileUI::SetNameEditText(const QString& text) {
    if (ui::CEditUI* edit = NameEdit())
        edit->SetText(text);
}

void CDeviceProfileUI::ShowProfileMenu(bool show) {
    if (!menuLayout_)
        menuLayout_ = Find("profile_menu_layout");
    if (!menuLayout_)
        return;
    menuLayout_->SetVisible(show);
    if (ui::CControlUI* spread = Find("profile_fun_spread_btn")) {
        spread->SetForeImage(QString::fromLatin1(show ? kMenuOpenImage : kMenuClosedImage));
        spread->SetToolTipId(show ? QStringLiteral("profile_tip_less")
                                  : QStringLiteral("profile_tip_more"));
    }
}

bool CDeviceProfileUI::IsProfileMenuShown() const {
    ui::CControlUI* menu = menuLayout_ ? menuLayout_ : Find("profile_menu_layout");
    return menu && menu->IsOwnVisible();
}

void RegisterDeviceProfile() {
    ui::CControlFactory::GetInstance()->RegistControl<CDeviceProfileUI>(
        QStringLiteral("CDeviceProfileUI"));
}

}  // namespace panels
