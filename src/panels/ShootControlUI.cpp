/*
 * Drives the recoil-pattern panel. It finds its skin controls by name inside itself, mirrors the
 * selected gun and bullet into option groups, a tab layout and an index label, and moves one
 * bullet's values between the edit fields and profiles::ShootFiles. SetShootFolder and
 * SetShootDefaultFolder feed the file store, and InitShootPanel then checks the controls and
 * initialises the files. Every change of gun or bullet ends in ShowBullet, which reads that bullet
 * from the store; SaveBullet writes the edits back through the same store, so m_gun and m_bullet
 * are the shared key for both directions. Nothing is read or written until m_bullet is
 * non-negative.
 */
#include "panels/ShootControlUI.h"

#include "panels/EditNumbers.h"
#include "panels/PanelOptionGroups.h"
#include "ui/UIButton.h"
#include "ui/UIControlFactory.h"
#include "ui/UIEdit.h"
#include "ui/UIManager.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace panels {

using devices::ShootFileResult;

namespace {

// Gun and bullet options are named by prefix plus a zero-based index, so gun 2 is
// "shoot_gun_op_2".
constexpr char kGunOption[] = "shoot_gun_op_";
constexpr char kBulletOption[] = "bullet_op_";
constexpr char kGunPages[] = "shoot_image_display_switch";
constexpr char kEditLayout[] = "bullet_edit_layout";
constexpr char kBulletIndex[] = "bullet_select_index";
constexpr char kXOption[] = "bullet_x_check";
constexpr char kYOption[] = "bullet_y_check";
constexpr char kXEdit[] = "bullet_x_eidt";
constexpr char kYEdit[] = "bullet_y_eidt";
constexpr char kDelayEdit[] = "bullet_delay_eidt";
// The three numeric edits whose pending state HasPendingEdit checks.
constexpr const char* kEdits[] = {kXEdit, kYEdit, kDelayEdit};
// Controls InitShootPanel requires besides the indexed gun and bullet options; if any one name is
// missing, m_found stays false.
constexpr const char* kOtherControls[] = {kGunPages,
                                          kEditLayout,
                                          kBulletIndex,
                                          "bullet_selected_prev",
                                          "bullet_selected_next",
                                          kXOption,
                                          kYOption,
                                          kXEdit,
                                          kYEdit,
                                          kDelayEdit,
                                          "shootdate_import_btn",
                                          "shootdate_export_btn",
                                          "shootdate_save_btn",
                                          "shootdate_reset_btn"};

// Text ids put on the direction options, chosen by whether each option is selected.
constexpr char kLeftText[] = "mouse_move_to_left_text";
constexpr char kRightText[] = "mouse_move_to_right_text";
constexpr char kUpText[] = "mouse_move_to_up_text";
constexpr char kDownText[] = "mouse_move_to_down_text";

// Builds an indexed control name; for example, Indexed(kBulletOption, 7) gives "bullet_op_7".
QString Indexed(const char* prefix, int n) {
    return QString::fromLatin1(prefix) + QString::number(n);
}

// Adds a trailing slash to a non-empty folder so a file name can be appended to it; an empty
// folder stays empty, which ResetGun treats as having no template.
QString WithSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

}  // namespace

QString CShootControlUI::GetClass() const {
    return QString::fromLatin1(kClassName);
}

// The panel's own class name yields the panel itself. The shoot-panel interface name yields the
// IShootPanel base pointer, with the cast adjusting for multiple inheritance. Any other name goes
// to the layout base.
void* CShootControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    if (name == QLatin1String(devices::kShootPanelInterface))
        return static_cast<devices::IShootPanel*>(this);
    return ui::CHorizontalLayoutUI::GetInterface(name);
}

void CShootControlUI::Init() {
    ui::CHorizontalLayoutUI::Init();
    MakeOptionGroupsOwn(this);
}

// --- Lookup ---------------------------------------------------------------------

ui::CControlUI* CShootControlUI::Control(const QString& name) const {
    // Searches only within this panel, so same-named controls elsewhere in the window are not
    // picked up. Without a manager every lookup yields null, and Option and Edit also yield null
    // for a control of another type.
    return m_pManager ? m_pManager->FindSubControlByName(const_cast<CShootControlUI*>(this), name)
                      : nullptr;
}

ui::COptionUI* CShootControlUI::Option(const QString& name) const {
    return dynamic_cast<ui::COptionUI*>(Control(name));
}

ui::CEditUI* CShootControlUI::Edit(const char* name) const {
    return dynamic_cast<ui::CEditUI*>(Control(QString::fromLatin1(name)));
}

// The edit's name is also the key m_numbers keeps its state under, so Show, Read and IsPending for
// one field line up.
void CShootControlUI::ShowEditNumber(const char* name, int value) {
    m_numbers.Show(QString::fromLatin1(name), Edit(name), value);
}

// Passes the range 0..high to m_numbers.Read: 0..255 for the two pulls and 0..65535 for the delay.
int CShootControlUI::ReadEditNumber(const char* name, int high) {
    return m_numbers.Read(QString::fromLatin1(name), Edit(name), 0, high);
}

// Selects option n of the group and clears the rest. A missing option is skipped, and an n outside
// 0..count-1 clears them all.
void CShootControlUI::SelectOnly(const char* prefix, int count, int n) {
    for (int i = 0; i < count; ++i)
        if (ui::COptionUI* option = Option(Indexed(prefix, i)))
            option->Selected(i == n);
}

// --- Files ------------------------------------------------------------------------

void CShootControlUI::SetShootFolder(const QString& userFolder) {
    m_files.SetShootFolder(userFolder);
}

void CShootControlUI::SetShootDefaultFolder(const QString& defaultFolder) {
    // The slashed copy is kept only for ResetGun's template check; the store receives the folder
    // as given.
    m_defaultFolder = WithSlash(defaultFolder);
    m_files.SetShootDefaultFolder(defaultFolder);
}

// Probes every expected control so AreControlsFound can report a skin that lacks any of them. The
// && skips further lookups once one is missing, but the shoot files are initialised either way.
void CShootControlUI::InitShootPanel() {
    bool all = true;
    for (int n = 0; n < kGunCount; ++n)
        all = all && Control(Indexed(kGunOption, n));
    for (int n = 0; n < kBulletCount; ++n)
        all = all && Control(Indexed(kBulletOption, n));
    for (const char* name : kOtherControls)
        all = all && Control(QString::fromLatin1(name));
    m_found = all;
    m_files.InitShootFiles();
}

ShootFileResult CShootControlUI::ResetGun(int gun) {
    // The gun number goes through ShootFiles::ClampGun before it is used in the template path and
    // compared with m_gun.
    gun = profiles::ShootFiles::ClampGun(gun);
    // The template in the default folder must exist as a regular file before the store is asked to
    // reset, so a missing template reports kNoTemplate rather than kWriteFailed.
    if (m_defaultFolder.isEmpty() ||
        !QFileInfo(m_defaultFolder + profiles::ShootFiles::FileName(gun)).isFile())
        return ShootFileResult::kNoTemplate;
    if (!m_files.ResetGun(gun))
        return ShootFileResult::kWriteFailed;
    // Only a reset of the gun on show needs a refresh; other guns are read again when selected.
    if (gun == m_gun)
        ShowBullet();
    return ShootFileResult::kDone;
}

ShootFileResult CShootControlUI::ResetCurrentGun() {
    return ResetGun(m_gun);
}

ShootFileResult CShootControlUI::ImportGun(const QString& path) {
    QFile source(path);
    // The checks stop at the first failure, in this order: empty path, not a regular file, larger
    // than kMaxImportBytes, cannot be opened, and content rejected by IsShootDocument. At most
    // kMaxImportBytes + 1 bytes are read for the content check.
    if (path.isEmpty() || !QFileInfo(path).isFile() ||
        source.size() > profiles::ShootFiles::kMaxImportBytes ||
        !source.open(QIODevice::ReadOnly) ||
        !profiles::ShootFiles::IsShootDocument(
            source.read(profiles::ShootFiles::kMaxImportBytes + 1)))
        return ShootFileResult::kInvalidFile;
    source.close();
    // The import always targets the selected gun, and the edits are then refreshed from the new
    // data.
    if (!m_files.ImportGun(m_gun, path))
        return ShootFileResult::kWriteFailed;
    ShowBullet();
    return ShootFileResult::kDone;
}

ShootFileResult CShootControlUI::ExportGun(const QString& path) {
    if (path.isEmpty())
        return ShootFileResult::kWriteFailed;
    // Nothing is exported while the selected gun has no file. For the target name, "pattern"
    // becomes "pattern.shoot", while "pattern.txt" is kept as is.
    if (!QFileInfo(m_files.GunPath(m_gun)).isFile())
        return ShootFileResult::kNoGunFile;
    QString target = path;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".shoot");
    return m_files.ExportGun(m_gun, target) ? ShootFileResult::kDone
                                            : ShootFileResult::kWriteFailed;
}

// --- Selection ----------------------------------------------------------------------

void CShootControlUI::SelectGun(int gun) {
    // Moves the option group and the tab page to the clamped gun and reloads the current bullet of
    // that gun, keeping the bullet index as it was.
    m_gun = profiles::ShootFiles::ClampGun(gun);
    SelectOnly(kGunOption, kGunCount, m_gun);
    if (auto* pages = dynamic_cast<ui::CTabLayoutUI*>(Control(QString::fromLatin1(kGunPages))))
        pages->SelectItem(m_gun);
    ShowBullet();
}

void CShootControlUI::SelectBullet(int bullet) {
    m_bullet = profiles::ShootFiles::ClampBullet(bullet);
    SelectOnly(kBulletOption, kBulletCount, m_bullet);
    // The label counts from one, so bullet 0 shows "1".
    if (ui::CControlUI* index = Control(QString::fromLatin1(kBulletIndex)))
        index->SetText(QString::number(m_bullet + 1));
    ShowBullet();
}

// Leaves it to ClampBullet what happens below the first bullet or past the last.
void CShootControlUI::PrevBullet() {
    SelectBullet(m_bullet - 1);
}

void CShootControlUI::NextBullet() {
    SelectBullet(m_bullet + 1);
}

// --- The bullet ------------------------------------------------------------------------

void CShootControlUI::ShowBullet() {
    // While no bullet is selected (the initial -1), the edits are left untouched.
    if (m_bullet < 0)
        return;
    const profiles::Bullet b = m_files.ReadBullet(m_gun, m_bullet);
    ShowEditNumber(kXEdit, b.xAmount);
    ShowEditNumber(kYEdit, b.yAmount);
    ShowEditNumber(kDelayEdit, b.delay);
    if (ui::COptionUI* x = Option(QString::fromLatin1(kXOption)))
        x->Selected(b.xLeft);
    if (ui::COptionUI* y = Option(QString::fromLatin1(kYOption)))
        y->Selected(b.yUp);
    // The direction texts are refreshed after the options change because they follow the selection
    // state.
    ShowXDirectionText();
    ShowYDirectionText();
}

// Builds a whole Bullet from the edits and options and writes it over the selected bullet; a
// missing direction option counts as unselected. Returns false without writing while no bullet is
// selected, otherwise whatever WriteBullet returns.
bool CShootControlUI::SaveBullet() {
    if (m_bullet < 0)
        return false;
    profiles::Bullet b;
    b.xAmount = ReadEditNumber(kXEdit, kMaxAmount);
    b.yAmount = ReadEditNumber(kYEdit, kMaxAmount);
    b.delay = ReadEditNumber(kDelayEdit, kMaxDelay);
    const ui::COptionUI* x = Option(QString::fromLatin1(kXOption));
    const ui::COptionUI* y = Option(QString::fromLatin1(kYOption));
    b.xLeft = x && x->IsSelected();
    b.yUp = y && y->IsSelected();
    return m_files.WriteBullet(m_gun, m_bullet, b);
}

// Sets selectedId on the option when it is selected and clearedId otherwise; a selected X option,
// for example, shows kLeftText.
void CShootControlUI::SetDirectionText(const char* option, const char* selectedId,
                                       const char* clearedId) {
    if (ui::COptionUI* o = Option(QString::fromLatin1(option)))
        o->SetTextId(QString::fromLatin1(o->IsSelected() ? selectedId : clearedId));
}

void CShootControlUI::ShowXDirectionText() {
    SetDirectionText(kXOption, kLeftText, kRightText);
}

void CShootControlUI::ShowYDirectionText() {
    SetDirectionText(kYOption, kUpText, kDownText);
}

// True only when a bullet is selected and m_numbers reports at least one of the three edits as
// pending.
bool CShootControlUI::HasPendingEdit() const {
    return m_bullet >= 0 &&
           std::any_of(std::begin(kEdits), std::end(kEdits), [this](const char* name) {
               return m_numbers.IsPending(QString::fromLatin1(name), Edit(name));
           });
}

void RegisterShootControl() {
    ui::CControlFactory::GetInstance()->RegistControl<CShootControlUI>(
        QStringLiteral("CShootControlUI"));
}

}  // namespace panels
