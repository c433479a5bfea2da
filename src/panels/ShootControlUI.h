// CShootControlUI: the recoil pattern panel of the mouse page
// ("ShootControlItem", built from "XML\\CustomControlXML\\ShootControl.xml")
// over profiles::ShootFiles: four guns of 30 bullets, each bullet a left
// click with a horizontal and a vertical pull and the delay before the next
// shot. The panel starts on gun 0 with no bullet; nothing is shown or saved
// until a bullet is selected.
#pragma once

#include "devices/PanelInterfaces.h"
#include "panels/EditNumbers.h"
#include "profiles/ShootFile.h"
#include "ui/UIContainer.h"

#include <QString>

namespace ui {
class CEditUI;
class COptionUI;
}  // namespace ui

namespace panels {

class CShootControlUI : public ui::CHorizontalLayoutUI, public devices::IShootPanel {
public:
    static constexpr char kSkinFile[] = "XML\\CustomControlXML\\ShootControl.xml";
    static constexpr char kClassName[] = "ShootControl";
    static constexpr int kGunCount = profiles::ShootFiles::kGunCount;
    static constexpr int kBulletCount = profiles::ShootFiles::kBulletCount;
    static constexpr int kMaxAmount = 255;
    static constexpr int kMaxDelay = 65535;

    CShootControlUI() = default;

    QString GetClass() const override;
    // Answers "ShootControl" and devices::kShootPanelInterface.
    void* GetInterface(const QString& name) override;
    void Init() override;

    // --- devices::IShootPanel -----------------------------------------------------
    void SetShootFolder(const QString& userFolder) override;
    void SetShootDefaultFolder(const QString& defaultFolder) override;
    void InitShootPanel() override;
    void SelectGun(int gun) override;
    void SelectBullet(int bullet) override;
    int GetSelectedGun() const override { return m_gun; }
    int GetSelectedBullet() const override { return m_bullet; }
    void PrevBullet() override;
    void NextBullet() override;
    void ShowBullet() override;
    bool SaveBullet() override;
    void ShowXDirectionText() override;
    void ShowYDirectionText() override;
    bool HasPendingEdit() const override;
    devices::ShootFileResult ResetGun(int gun) override;
    devices::ShootFileResult ResetCurrentGun() override;
    // A shoot file over the selected gun; checked first (ShootFiles).
    devices::ShootFileResult ImportGun(const QString& path) override;
    // The selected gun's file to `path`; a name without an extension gets
    // ".shoot".
    devices::ShootFileResult ExportGun(const QString& path) override;

    // All controls of the panel were found by InitShootPanel.
    bool AreControlsFound() const { return m_found; }
    const profiles::ShootFiles& Files() const { return m_files; }
    // A control of the panel by name; null when the skin lacks it.
    ui::CControlUI* Control(const QString& name) const;

private:
    ui::COptionUI* Option(const QString& name) const;
    ui::CEditUI* Edit(const char* name) const;
    void ShowEditNumber(const char* name, int value);
    int ReadEditNumber(const char* name, int high);
    void SelectOnly(const char* prefix, int count, int n);
    void SetDirectionText(const char* option, const char* selectedId, const char* clearedId);

    profiles::ShootFiles m_files;
    QString m_defaultFolder;
    int m_gun = 0;
    int m_bullet = -1;
    bool m_found = false;
    EditNumbers m_numbers;
};

// Registers CShootControlUI with the control factory as "CShootControlUI".
void RegisterShootControl();

}  // namespace panels
