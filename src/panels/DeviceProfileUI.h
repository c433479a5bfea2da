// CDeviceProfileUI ("DeviceProfileItem" on every device page): the
// device's profiles in "device_profile_combo", the selected profile's name
// in "device_profile_name_edit", the profile actions in
// "profile_menu_layout" (shown and hidden by "profile_fun_spread_btn") and
// the page's function tabs. The profile files and "ProfileList.ini" are
// kept by its profiles::ProfileList; applying a profile to the device and
// every message box are the main window's work.
//
// The skin file (kSkinFile) has this class as its root; a page takes it in
// with <Include source="XML\CustomControlXML\DeviceProfile.xml"/>.
#pragma once

#include "devices/PanelInterfaces.h"
#include "profiles/ProfileList.h"
#include "ui/UIContainer.h"

#include <array>
#include <functional>

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
}  // namespace ui

namespace panels {

class CDeviceProfileUI : public ui::CHorizontalLayoutUI, public devices::IProfilePanel {
public:
    static constexpr char kClassName[] = "DeviceProfile";
    static constexpr char kSkinFile[] = "XML\\CustomControlXML\\DeviceProfile.xml";
    static constexpr int kItemHeight = 30;
    // The function tabs, tab n at index n - 1.
    static constexpr int kTabCount = 8;
    static const std::array<const char*, kTabCount> kTabNames;

    CDeviceProfileUI() = default;
    ~CDeviceProfileUI() override;

    QString GetClass() const override;
    // kClassName gives this control, devices::kProfilePanelInterface its
    // IProfilePanel.
    void* GetInterface(const QString& name) override;

    // IProfilePanel. Every operation does nothing without the combo
    // (RenameProfile then returns 0).
    void SetDeviceType(int type) override;
    int GetDeviceType() const { return deviceType_; }
    void SetProfileFolders(const QString& userFolder, const QString& defaultProfilePath) override;
    void InitProfileList() override;
    // Every device page has a profile panel: its function tabs form a group
    // of their own.
    void Init() override;
    void SelectFunctionTab(int tab) override;
    QString GetCurrentProfileUUID() const override { return list_.GetCurrentProfileUUID(); }
    bool SelectProfile(int index, bool notify) override;
    profiles::ProfileStatus AddProfile() override;
    profiles::ProfileStatus DeleteProfile() override;
    profiles::ProfileStatus CopyProfile() override;
    profiles::ProfileStatus ImportProfile(const QString& path) override;
    profiles::ProfileStatus ExportProfile(const QString& path) override;
    profiles::ProfileStatus ResetProfile() override;
    int RenameProfile(const QString& name) override;
    int GetSelectedProfile() const override;
    int GetProfileCount() const override { return list_.GetProfileCount(); }
    QString GetProfilePathAt(int index) const override { return list_.GetProfilePathAt(index); }
    QString GetSelectedProfileName() const override { return list_.GetSelectedName(); }
    QString GetNameEditText() const override;
    void SetNameEditText(const QString& text) override;
    void ShowProfileMenu(bool show) override;
    bool IsProfileMenuShown() const override;

    const profiles::ProfileList& Model() const { return list_; }

private:
    ui::CControlUI* Find(const char* name) const;
    // The combo, found on first use; null while the panel has none.
    ui::CComboUI* Combo();
    ui::CEditUI* NameEdit();
    // The eight tabs; false while one of them is missing.
    bool FindTabs();
    // Shows the model: one combo item per profile (rebuilt only when the
    // names differ), its selection and the selected name in the edit.
    void ShowModel();
    void ApplyTabVisibility();
    // Runs a change of the list (nothing without the combo) and shows the
    // list as it is afterwards.
    profiles::ProfileStatus ChangeList(const std::function<profiles::ProfileStatus()>& change);

    int deviceType_ = 0;
    profiles::ProfileList list_;
    ui::CComboUI* combo_ = nullptr;
    ui::CEditUI* nameEdit_ = nullptr;
    ui::CControlUI* menuLayout_ = nullptr;
    std::array<ui::COptionUI*, kTabCount> tabs_{};
};

// Registers CDeviceProfileUI with the control factory as "CDeviceProfileUI".
void RegisterDeviceProfile();

}  // namespace panels
