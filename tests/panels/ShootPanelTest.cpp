// The recoil pattern panel built from its skin over gun files in a
// temporary user folder: selection, showing and saving bullets, clamping,
// the file exchange with hostile imports, texts and looks.
#include <gtest/gtest.h>

#include "PanelHost.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

using devices::ShootFileResult;
using panels::CShootControlUI;

// The template folder in the source tree holds ShootData_0 to ShootData_3. InitShootPanel copies
// them into the user folder, as the first test checks.
const QString kTemplates = QStringLiteral(NUVARO_SOURCE_DIR "/resources/DefaultData/");

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns true only when the file opens and every byte is written.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Formats one event as Action/Button/Delay/Type, for example "down/12/30/5", which matches the
// expected strings below.
std::string Describe(const Json::Value& e) {
    return profiles::json::ToUtf8(e["Action"]) + "/" + std::to_string(e["Button"].asInt()) + "/" +
           std::to_string(e["Delay"].asInt()) + "/" + std::to_string(e["Type"].asInt());
}

// Members are built before the constructor body runs, so the temporary user folder already exists
// when the panel is given its paths. Both folders must be set before InitShootPanel.
struct ShootPanel : paneltest::PanelHost<CShootControlUI> {
    explicit ShootPanel(int dpi = 96, const char* language = "en",
                        const QString& templates = kTemplates)
        : PanelHost(CShootControlUI::kSkinFile, QSize(376, 444), dpi, language) {
        if (!panel)
            return;
        panel->SetShootFolder(user.path());
        panel->SetShootDefaultFolder(templates);
        panel->InitShootPanel();
        Layout();
    }
    QString Gun(int n) const { return user.filePath(QStringLiteral("ShootData_%1.Shoot").arg(n)); }
    QString Text(const char* name) const { return As<ui::CEditUI>(name)->GetText(); }
    // Writes straight into the edit's inner line edit, the way typing would, without saving
    // anything.
    void Type(const char* name, const QString& text) {
        As<ui::CEditUI>(name)->GetLineEdit()->setText(text);
    }
    ui::COptionUI* Option(const char* name) const { return As<ui::COptionUI>(name); }
    // Reads the gun's file again, so the result reflects what was saved and not what the panel
    // holds.
    Json::Value Events(int gun) const {
        return profiles::json::Member(profiles::readjsonFile(Gun(gun)), "Events");
    }

    QTemporaryDir user;
};

// Every gun file starts as a byte-for-byte copy of its template. Gun 0 is selected and no bullet
// is (-1).
TEST(ShootPanel, StartsOnGunZeroWithEveryGunFromItsTemplate) {
    ShootPanel p;
    ASSERT_NE(p.panel, nullptr);
    EXPECT_EQ(p.panel->GetClass(), QStringLiteral("ShootControl"));
    EXPECT_EQ(p.panel->GetInterface(QString::fromLatin1(devices::kShootPanelInterface)),
              static_cast<devices::IShootPanel*>(p.panel));
    EXPECT_TRUE(p.panel->AreControlsFound());
    for (int gun = 0; gun < 4; ++gun)
        EXPECT_EQ(ReadAll(p.Gun(gun)),
                  ReadAll(kTemplates + QStringLiteral("ShootData_%1.Shoot").arg(gun)));
    EXPECT_EQ(p.panel->GetSelectedGun(), 0);
    EXPECT_EQ(p.panel->GetSelectedBullet(), -1);
    // No bullet: nothing shown, nothing saved, nothing pending.
    const QByteArray before = ReadAll(p.Gun(0));
    // With no bullet selected, typed text neither marks an edit as pending nor lets SaveBullet
    // write.
    p.Type("bullet_x_eidt", QStringLiteral("9"));
    EXPECT_FALSE(p.panel->HasPendingEdit());
    EXPECT_FALSE(p.panel->SaveBullet());
    EXPECT_EQ(ReadAll(p.Gun(0)), before);
}

// Bullets are clamped to 0..29, and the index label shows them from 1: asking for 40 gives 29,
// labelled "30". Guns are clamped to 0..3, and the picture tab follows the gun.
TEST(ShootPanel, SelectionIsClamped) {
    ShootPanel p;
    p.panel->SelectBullet(40);
    EXPECT_EQ(p.panel->GetSelectedBullet(), 29);
    EXPECT_EQ(p.C("bullet_select_index")->GetText(), QStringLiteral("30"));
    EXPECT_TRUE(p.Option("bullet_op_29")->IsSelected());
    p.panel->NextBullet();
    EXPECT_EQ(p.panel->GetSelectedBullet(), 29);
    p.panel->SelectBullet(-3);
    EXPECT_EQ(p.panel->GetSelectedBullet(), 0);
    EXPECT_EQ(p.C("bullet_select_index")->GetText(), QStringLiteral("1"));
    EXPECT_FALSE(p.Option("bullet_op_29")->IsSelected());
    p.panel->PrevBullet();
    EXPECT_EQ(p.panel->GetSelectedBullet(), 0);
    p.panel->NextBullet();
    EXPECT_EQ(p.panel->GetSelectedBullet(), 1);
    p.panel->SelectGun(7);
    EXPECT_EQ(p.panel->GetSelectedGun(), 3);
    EXPECT_TRUE(p.Option("shoot_gun_op_3")->IsSelected());
    EXPECT_FALSE(p.Option("shoot_gun_op_0")->IsSelected());
    EXPECT_EQ(p.As<ui::CTabLayoutUI>("shoot_image_display_switch")->GetCurSel(), 3);
    p.panel->SelectGun(-1);
    EXPECT_EQ(p.panel->GetSelectedGun(), 0);
}

// Each bullet takes six events, so bullet 2 starts at event 2*6 = 12. The typed x of 5 becomes the
// Button of the Type 4 event. The y of 12 and the delay of 30 go into the Type 5 event. Checked
// options write "down".
TEST(ShootPanel, SavingABulletWritesItsSixEvents) {
    ShootPanel p;
    p.panel->SelectGun(1);
    p.panel->SelectBullet(2);
    p.Type("bullet_x_eidt", QStringLiteral("5"));
    p.Type("bullet_y_eidt", QStringLiteral("12"));
    p.Type("bullet_delay_eidt", QStringLiteral("30"));
    p.Option("bullet_x_check")->Selected(true);  // left
    p.Option("bullet_y_check")->Selected(true);  // up
    EXPECT_TRUE(p.panel->HasPendingEdit());
    ASSERT_TRUE(p.panel->SaveBullet());
    EXPECT_FALSE(p.panel->HasPendingEdit());
    const Json::Value events = p.Events(1);
    const char* expected[] = {"down/1/10/1",  "up/1/0/1",   "down/5/5/4",
                              "down/12/30/5", "down/0/0/4", "down/0/0/5"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Describe(events[12 + i]), expected[i]) << 12 + i;
    // Shown again as saved: selecting another bullet and back reads "30".
    p.panel->SelectBullet(3);
    p.panel->SelectBullet(2);
    EXPECT_EQ(p.Text("bullet_delay_eidt"), QStringLiteral("30"));
    EXPECT_TRUE(p.Option("bullet_x_check")->IsSelected());
    EXPECT_EQ(p.Option("bullet_x_check")->GetTextId(), QStringLiteral("mouse_move_to_left_text"));
    EXPECT_EQ(p.Option("bullet_y_check")->GetTextId(), QStringLiteral("mouse_move_to_up_text"));
    // Other guns are untouched.
    EXPECT_EQ(ReadAll(p.Gun(0)), ReadAll(kTemplates + QStringLiteral("ShootData_0.Shoot")));
}

TEST(ShootPanel, NumbersAreClampedAndShownClamped) {
    ShootPanel p;
    p.panel->SelectBullet(0);
    // x and y are clamped to 0..255 and the delay to 0..65535. Text that is not a number reads as
    // 0, and leading zeros are dropped. The clamped value is shown right after saving and again
    // after a re-read.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"bullet_x_eidt", "300", "255"},         {"bullet_x_eidt", "-5", "0"},
        {"bullet_y_eidt", "abc", "0"},           {"bullet_y_eidt", "255", "255"},
        {"bullet_delay_eidt", "70000", "65535"}, {"bullet_delay_eidt", "007", "7"}};
    for (const auto& [edit, typed, shown] : cases) {
        p.Type(edit, QString::fromLatin1(typed));
        ASSERT_TRUE(p.panel->SaveBullet());
        EXPECT_EQ(p.Text(edit), QString::fromLatin1(shown)) << edit << " " << typed;
        p.panel->ShowBullet();
        EXPECT_EQ(p.Text(edit), QString::fromLatin1(shown)) << "read back " << typed;
    }
}

TEST(ShootPanel, DirectionIgnoresCaseAndItsTextFollowsTheOption) {
    ShootPanel p;
    // The file is replaced after init and read again when a bullet is selected. Action is matched
    // without regard to case, and a Delay given as text still reads as a number.
    ASSERT_TRUE(WriteAll(p.Gun(0), R"({"Events": [
        {"Action": "down", "Button": 1, "Delay": 10, "Type": 1},
        {"Action": "up", "Button": 1, "Delay": 0, "Type": 1},
        {"Action": "DOWN", "Button": 7, "Delay": 5, "Type": 4},
        {"Action": "Up", "Button": 8, "Delay": "40", "Type": 5}]})"));
    p.panel->SelectBullet(0);
    // A "down" x event checks the x option, which reads "left". The y event is "Up", so the y
    // option stays unchecked and reads "down".
    EXPECT_TRUE(p.Option("bullet_x_check")->IsSelected());
    EXPECT_FALSE(p.Option("bullet_y_check")->IsSelected());
    EXPECT_EQ(p.Text("bullet_x_eidt"), QStringLiteral("7"));
    EXPECT_EQ(p.Text("bullet_delay_eidt"), QStringLiteral("40"));
    EXPECT_EQ(p.Option("bullet_y_check")->GetTextId(), QStringLiteral("mouse_move_to_down_text"));
    p.Option("bullet_x_check")->Selected(false);
    // After the option is changed in code, its text is refreshed by this call.
    p.panel->ShowXDirectionText();
    EXPECT_EQ(p.Option("bullet_x_check")->GetTextId(), QStringLiteral("mouse_move_to_right_text"));
    // A bullet past the file's events shows zeros, right and down.
    p.panel->SelectBullet(5);
    EXPECT_EQ(p.Text("bullet_x_eidt"), QStringLiteral("0"));
    EXPECT_FALSE(p.Option("bullet_x_check")->IsSelected());
    EXPECT_FALSE(p.Option("bullet_y_check")->IsSelected());
}

// An import copies the file's bytes as they are, comment and spacing included, and shows the
// selected bullet at once. An export writes the same bytes back, and a reset restores the
// template.
TEST(ShootPanel, ImportThenExportIsByteIdentical) {
    ShootPanel p;
    p.panel->SelectGun(2);
    p.panel->SelectBullet(0);
    const QByteArray mine =
        "{\n  \"Events\": [{\"Action\":\"up\",\"Button\":1,\"Delay\":3,\"Type\":1},"
        "{\"Action\":\"down\",\"Button\":9,\"Delay\":0,\"Type\":4},"
        "{\"Action\":\"down\",\"Button\":4,\"Delay\":5,\"Type\":4},"
        "{\"Action\":\"down\",\"Button\":6,\"Delay\":77,\"Type\":5}],\n"
        "  \"Name\": \"mine\" // kept\n}\n";
    const QString source = p.user.filePath(QStringLiteral("mine.shoot"));
    ASSERT_TRUE(WriteAll(source, mine));
    EXPECT_EQ(p.panel->ImportGun(source), ShootFileResult::kDone);
    EXPECT_EQ(ReadAll(p.Gun(2)), mine);
    EXPECT_EQ(p.Text("bullet_delay_eidt"), QStringLiteral("77"));  // shown at once
    EXPECT_EQ(p.panel->ExportGun(p.user.filePath(QStringLiteral("out.Shoot"))),
              ShootFileResult::kDone);
    EXPECT_EQ(ReadAll(p.user.filePath(QStringLiteral("out.Shoot"))), mine);
    // A bare name gets ".shoot".
    EXPECT_EQ(p.panel->ExportGun(p.user.filePath(QStringLiteral("bare"))), ShootFileResult::kDone);
    EXPECT_EQ(ReadAll(p.user.filePath(QStringLiteral("bare.shoot"))), mine);
    // Reset brings the template back.
    EXPECT_EQ(p.panel->ResetCurrentGun(), ShootFileResult::kDone);
    EXPECT_EQ(ReadAll(p.Gun(2)), ReadAll(kTemplates + QStringLiteral("ShootData_2.Shoot")));
}

// Each bad file returns kInvalidFile and leaves gun 1's file exactly as it was. This covers the
// wrong shape, wrong or missing event types, truncated JSON and a valid file of more than 1 MiB.
TEST(ShootPanel, HostileImportsChangeNothing) {
    ShootPanel p;
    p.panel->SelectGun(1);
    const QByteArray before = ReadAll(p.Gun(1));
    // The padding alone is 1024*1024 bytes, so the whole file passes 1 MiB while staying valid
    // JSON.
    QByteArray huge = "{\"Events\": [], \"Pad\": \"";
    huge += QByteArray(1024 * 1024, 'x');
    huge += "\"}";
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", ""},
        {"not json", "shoot me"},
        {"array", "[1, 2, 3]"},
        {"no events", R"({"Event": []})"},
        {"events not an array", R"({"Events": {"Type": 1}})"},
        {"event not an object", R"({"Events": [1]})"},
        {"type 10 (a key)", R"({"Events": [{"Action": "down", "Button": 4, "Type": 10}]})"},
        {"type as text", R"({"Events": [{"Action": "down", "Button": 4, "Type": "1"}]})"},
        {"no type", R"({"Events": [{"Action": "down", "Button": 4}]})"},
        {"truncated", R"({"Events": [{"Action": "down", "Butt)"},
        {"over 1 MiB", huge}};
    for (const auto& [what, bytes] : cases) {
        const QString path = p.user.filePath(QStringLiteral("hostile.shoot"));
        ASSERT_TRUE(WriteAll(path, bytes));
        EXPECT_EQ(p.panel->ImportGun(path), ShootFileResult::kInvalidFile) << what;
        EXPECT_EQ(ReadAll(p.Gun(1)), before) << what;
    }
    // A missing file, a folder and an empty path are refused the same way.
    EXPECT_EQ(p.panel->ImportGun(p.user.filePath(QStringLiteral("missing.shoot"))),
              ShootFileResult::kInvalidFile);
    EXPECT_EQ(p.panel->ImportGun(p.user.path()), ShootFileResult::kInvalidFile);  // a folder
    EXPECT_EQ(p.panel->ImportGun(QString()), ShootFileResult::kInvalidFile);
    EXPECT_EQ(ReadAll(p.Gun(1)), before);
}

// An empty template folder means no gun file is created. A bullet then shows zeros, and an export
// reports kNoGunFile without writing.
TEST(ShootPanel, ResetWithoutTemplateAndExportWithoutFileChangeNothing) {
    QTemporaryDir noTemplates;
    ShootPanel p(96, "en", noTemplates.path());
    // No template: the guns stay missing and show zeros.
    EXPECT_FALSE(QFile::exists(p.Gun(0)));
    p.panel->SelectBullet(4);
    EXPECT_EQ(p.Text("bullet_y_eidt"), QStringLiteral("0"));
    EXPECT_EQ(p.panel->ExportGun(p.user.filePath(QStringLiteral("out.shoot"))),
              ShootFileResult::kNoGunFile);
    EXPECT_FALSE(QFile::exists(p.user.filePath(QStringLiteral("out.shoot"))));
    // Saving a bullet creates the missing gun file.
    ASSERT_TRUE(p.panel->SaveBullet());  // saving creates the file
    ASSERT_TRUE(QFile::exists(p.Gun(0)));
    const QByteArray saved = ReadAll(p.Gun(0));
    // With no template, a reset reports kNoTemplate and keeps the saved file.
    EXPECT_EQ(p.panel->ResetCurrentGun(), ShootFileResult::kNoTemplate);
    EXPECT_EQ(ReadAll(p.Gun(0)), saved);
}

struct Look {
    int dpi;
    const char* language;
};

class ShootPanelLook : public ::testing::TestWithParam<Look> {};

// A bullet of gun 1 is selected so the edits hold values before the texts are measured. The
// language is set back to English at the end because the resource manager is one instance shared
// by later tests.
TEST_P(ShootPanelLook, FitsItsTexts) {
    const Look look = GetParam();
    ShootPanel p(look.dpi, look.language);
    p.panel->SelectGun(1);
    p.panel->SelectBullet(2);
    p.Layout();
    EXPECT_TRUE(paneltest::ClippedTexts(*p.host->pm, p.panel).isEmpty())
        << paneltest::ClippedTexts(*p.host->pm, p.panel).join(QStringLiteral("; ")).toStdString();
    paneltest::SaveScreenshot(
        *p.host->widget,
        QStringLiteral("shootpanel_%1_%2").arg(look.dpi).arg(QString::fromLatin1(look.language)));
    paneltest::UseLanguage("en");
}

INSTANTIATE_TEST_SUITE_P(DpiAndLanguage, ShootPanelLook,
                         ::testing::Values(Look{96, "en"}, Look{96, "cn"}, Look{192, "en"},
                                           Look{192, "cn"}),
                         [](const auto& info) {
                             // The test names become "96en", "192cn" and so on, made only of
                             // letters and digits.
                             return std::to_string(info.param.dpi) + info.param.language;
                         });

}  // namespace
