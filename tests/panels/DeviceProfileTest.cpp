// The profile panel built from its skin file: the combo mirrors the profile
// list, the name edit follows the selection, the menu and the function tabs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <set>

#include "UiTestSupport.h"
#include "controls/CustomControls.h"
#include "panels/DeviceProfileUI.h"
#include "panels/ProfileMessages.h"
#include "platform/Folders.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileImport.h"
#include "profiles/TimeUuid.h"
#include "ui/UIButton.h"
#include "ui/UICombo.h"
#include "ui/UIEdit.h"
#include "ui/UIResourceManager.h"

namespace {

using panels::CDeviceProfileUI;
using profiles::ProfileList;
using profiles::ProfileStatus;

constexpr ProfileStatus kDone = ProfileStatus::kDone;
const QString kPanelXml = QStringLiteral("XML/CustomControlXML/DeviceProfile.xml");

// Registration runs once per process, in the initializer of a function-local static; every fixture
// calls this before building its host.
void EnsureRegistered() {
    static const bool done = [] {
        controls::RegisterCustomControls();
        panels::RegisterDeviceProfile();
        return true;
    }();
    (void)done;
}

// The panel of a device of `type`, built from the program's skin, over a
// fresh user folder and the shipped template of that kind of device.
struct PanelFixture {
    explicit PanelFixture(int type, const QString& xml = kPanelXml, QSize size = QSize(952, 48),
                          int dpi = 96) {
        EnsureRegistered();
        // A fixed clock for UUIDs makes the generated profile ids the same on every run. The
        // destructor hands back an empty function so later tests do not keep this time.
        profiles::SetUuidClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)); });
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        host = std::make_unique<uitest::Host>(xml, size, dpi);
        // panel stays null when the root built from the XML is not a CDeviceProfileUI, and the
        // folders are then left unset.
        panel = dynamic_cast<CDeviceProfileUI*>(host->root);
        user = dir.path() + QStringLiteral("/user/");
        QDir().mkpath(user);
        if (panel) {
            panel->SetDeviceType(type);
            // Template file names by device type: type 2 reads <default data folder>mouse.Json,
            // type 7 HD.Json and type 9 keyboard.Json.
            const char* templates[] = {"", "keyboard", "mouse", "MousePad", "",
                                       "", "mouse",    "HD",    "",         "keyboard"};
            panel->SetProfileFolders(user, platform::GetDefaultDataFolder() +
                                               QString::fromLatin1(templates[type]) + ".Json");
        }
    }
    ~PanelFixture() { profiles::SetUuidClock({}); }

    ui::CComboUI* Combo() const { return host->Find<ui::CComboUI>("device_profile_combo"); }
    ui::CEditUI* Edit() const { return host->Find<ui::CEditUI>("device_profile_name_edit"); }
    ui::COptionUI* Tab(const char* name) const { return host->Find<ui::COptionUI>(name); }
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < Combo()->GetCount(); ++i)
            items << Combo()->GetItemAt(i)->GetText();
        return items;
    }
    Json::Value ListFile() const { return profiles::readjsonFile(user + "ProfileList.ini"); }

    // dir is declared before host, so it is destroyed after the host and its panel, and the user
    // folder outlives them.
    QTemporaryDir dir;
    QString user;
    std::unique_ptr<uitest::Host> host;
    CDeviceProfileUI* panel = nullptr;
};

}  // namespace

TEST(DeviceProfile, BuiltFromItsSkinFileAndFoundByItsInterface) {
    PanelFixture f(2);
    ASSERT_NE(f.panel, nullptr);
    EXPECT_EQ(f.panel->GetName(), "DeviceProfileItem");
    EXPECT_EQ(f.panel->GetClass(), "DeviceProfile");
    // The device finds it this way (a cast of the interface pointer).
    auto* found = static_cast<devices::IProfilePanel*>(
        f.panel->GetInterface(QString::fromLatin1(devices::kProfilePanelInterface)));
    // The pointer GetInterface returns, cast as a device casts it, must equal the panel converted
    // to its IProfilePanel base.
    EXPECT_EQ(found, static_cast<devices::IProfilePanel*>(f.panel));
    for (const char* name :
         {"device_profile_combo", "device_profile_name_edit", "device_profile_edit_save_btn",
          "profile_fun_spread_btn", "profile_menu_layout", "device_add_btn", "device_sub_btn",
          "device_copy_btn", "device_import_btn", "device_export_btn", "device_reset_btn"})
        EXPECT_NE(f.host->Find(name), nullptr) << name;
    for (const char* tab : CDeviceProfileUI::kTabNames)
        EXPECT_NE(f.Tab(tab), nullptr) << tab;
    // The name edit must cap input at the profile library's name length limit.
    EXPECT_EQ(f.Edit()->GetMaxChar(), profiles::kMaxProfileNameLength);
}

TEST(DeviceProfile, FirstStartShowsProfile1Selected) {
    PanelFixture f(2);
    // On a fresh user folder, the first InitProfileList creates Profile1, writes its file named
    // after its UUID and selects it without sending itemselect.
    f.panel->InitProfileList();
    EXPECT_EQ(f.Items(), QStringList{"Profile1"});
    EXPECT_EQ(f.panel->GetSelectedProfile(), 0);
    EXPECT_EQ(f.Combo()->GetItemAt(0)->GetUserData(), "Profile1");
    EXPECT_EQ(f.Combo()->GetItemAt(0)->GetFixedHeightRaw(), 30);
    EXPECT_EQ(f.panel->GetNameEditText(), "Profile1");
    EXPECT_EQ(f.panel->GetProfileCount(), 1);
    EXPECT_EQ(f.panel->GetProfilePathAt(0),
              f.user + f.panel->GetCurrentProfileUUID() + QStringLiteral(".Json"));
    EXPECT_TRUE(QFile::exists(f.panel->GetProfilePathAt(0)));
    EXPECT_EQ(f.host->recorder.Count(QStringLiteral("itemselect")), 0);
}

TEST(DeviceProfile, TabsAreHiddenByDeviceType) {
    // Tabs in the order of kTabNames; 1 shown, 0 hidden.
    const std::pair<int, const char*> cases[] = {
        {1, "11110000"}, {9, "11110000"}, {2, "11111000"},
        {6, "11111000"}, {3, "10000000"}, {7, "10000111"},
    };
    // Character i of each string stands for tab i of kTabNames: type 3 shows only the first tab,
    // and type 7 the first and the last three.
    for (const auto& [type, shown] : cases) {
        PanelFixture f(type);
        f.panel->InitProfileList();
        for (int i = 0; i < CDeviceProfileUI::kTabCount; ++i)
            EXPECT_EQ(f.Tab(CDeviceProfileUI::kTabNames[std::size_t(i)])->IsOwnVisible(),
                      shown[i] == '1')
                << "type " << type << " tab " << CDeviceProfileUI::kTabNames[std::size_t(i)];
    }
}

TEST(DeviceProfile, SelectFunctionTabSelectsOneTabQuietly) {
    PanelFixture f(7);
    f.panel->InitProfileList();
    f.host->recorder.Clear();
    // n runs one past each end. Tab i is selected only when i + 1 == n, so 1 to 8 select exactly
    // one tab while 0 and 9 leave all unselected.
    for (int n = 0; n <= 9; ++n) {
        f.panel->SelectFunctionTab(n);
        for (int i = 0; i < CDeviceProfileUI::kTabCount; ++i)
            EXPECT_EQ(f.Tab(CDeviceProfileUI::kTabNames[std::size_t(i)])->IsSelected(), i + 1 == n)
                << "n " << n << " tab " << i + 1;
    }
    // Selecting by code sends no selectchanged notification.
    EXPECT_EQ(f.host->recorder.Count(QStringLiteral("selectchanged")), 0);
}

TEST(DeviceProfile, SelectFunctionTabNeedsAllEightTabs) {
    PanelFixture f(2, QStringLiteral(R"(<CDeviceProfileUI>
        <Combo name="device_profile_combo"/>
        <Option name="deng_Op_tab" selected="true"/><Option name="key_Op_tab"/>
      </CDeviceProfileUI>)"));
    // With only two of the eight tabs in this XML, the call changes nothing and the first tab
    // keeps the selection the XML gave it.
    f.panel->SelectFunctionTab(2);
    EXPECT_TRUE(f.Tab("deng_Op_tab")->IsSelected());
    EXPECT_FALSE(f.Tab("key_Op_tab")->IsSelected());
}

TEST(DeviceProfile, SelectProfileNotifiesOnlyWhenAskedAndRecordsTheChoice) {
    PanelFixture f(2);
    f.panel->InitProfileList();
    ASSERT_EQ(f.panel->AddProfile(), kDone);
    f.host->recorder.Clear();
    // The second argument decides whether itemselect is sent; either way the choice is written to
    // profileselect in ProfileList.ini.
    EXPECT_TRUE(f.panel->SelectProfile(0, false));
    EXPECT_EQ(f.host->recorder.Count(QStringLiteral("itemselect")), 0);
    EXPECT_EQ(f.panel->GetNameEditText(), "Profile1");
    EXPECT_EQ(f.ListFile()["profileselect"].asInt(), 0);
    EXPECT_TRUE(f.panel->SelectProfile(1, true));
    EXPECT_EQ(f.host->recorder.Count(QStringLiteral("itemselect"), f.Combo()), 1);
    EXPECT_EQ(f.panel->GetNameEditText(), "profile2");
    EXPECT_EQ(f.ListFile()["profileselect"].asInt(), 1);
    // An index past the end or below zero returns false and keeps selection 1.
    EXPECT_FALSE(f.panel->SelectProfile(2, false));
    EXPECT_FALSE(f.panel->SelectProfile(-1, false));
    EXPECT_EQ(f.panel->GetSelectedProfile(), 1);
}

TEST(DeviceProfile, TheComboFollowsEveryOperation) {
    PanelFixture f(2);
    f.panel->InitProfileList();
    // Add: the new profile is selected, in the combo and the edit.
    ASSERT_EQ(f.panel->AddProfile(), kDone);
    // New profiles are named profile<N> in lower case, unlike the first one.
    EXPECT_EQ(f.Items(), (QStringList{"Profile1", "profile2"}));
    EXPECT_EQ(f.panel->GetSelectedProfile(), 1);
    EXPECT_EQ(f.panel->GetNameEditText(), "profile2");
    // Copy keeps the selection.
    ASSERT_EQ(f.panel->CopyProfile(), kDone);
    // Copy appends " copy" to the selected profile's name and puts the copy last.
    EXPECT_EQ(f.Items(), (QStringList{"Profile1", "profile2", "profile2 copy"}));
    EXPECT_EQ(f.panel->GetSelectedProfile(), 1);
    // Import, named after the file.
    const QString file = f.dir.path() + "/Gaming.json";
    // The import file is Profile1's content saved as Gaming.json; the imported profile takes the
    // file's base name and goes last.
    ASSERT_EQ(profiles::WriteJsonFile(file, profiles::readjsonFile(f.panel->GetProfilePathAt(0))),
              0);
    ASSERT_EQ(f.panel->ImportProfile(file), kDone);
    EXPECT_EQ(f.Items().back(), "Gaming");
    // Rename: item text, user data and edit.
    ASSERT_EQ(f.panel->RenameProfile("Aim"), ProfileList::kRenameDone);
    // Rename applies to the selected profile, which is index 1.
    EXPECT_EQ(f.Combo()->GetItemAt(1)->GetText(), "Aim");
    EXPECT_EQ(f.Combo()->GetItemAt(1)->GetUserData(), "Aim");
    EXPECT_EQ(f.panel->GetNameEditText(), "Aim");
    EXPECT_EQ(f.Combo()->GetText(), "Aim");
    // A refused name stays in the edit for correction.
    f.panel->SetNameEditText("a&b");
    EXPECT_EQ(f.panel->RenameProfile(f.panel->GetNameEditText()), ProfileList::kRenameAmpersand);
    EXPECT_EQ(f.panel->GetNameEditText(), "a&b");
    EXPECT_EQ(f.Combo()->GetItemAt(1)->GetText(), "Aim");
    // Delete: the one before becomes selected.
    ASSERT_EQ(f.panel->DeleteProfile(), kDone);
    // Deleting index 1 (Aim) leaves the copy and the import in order and moves the selection to
    // index 0.
    EXPECT_EQ(f.Items(), (QStringList{"Profile1", "profile2 copy", "Gaming"}));
    EXPECT_EQ(f.panel->GetSelectedProfile(), 0);
    EXPECT_EQ(f.panel->GetNameEditText(), "Profile1");
    // The current UUID is the base name of the selected profile's file, <uuid>.Json.
    EXPECT_EQ(f.panel->GetCurrentProfileUUID(),
              QFileInfo(f.panel->GetProfilePathAt(0)).completeBaseName());
    // Export writes the selected profile.
    const QString out = f.dir.path() + "/out.json";
    ASSERT_EQ(f.panel->ExportProfile(out), kDone);
    EXPECT_EQ(profiles::readjsonFile(out), profiles::readjsonFile(f.panel->GetProfilePathAt(0)));
    // None of these operations sends itemselect.
    EXPECT_EQ(f.host->recorder.Count(QStringLiteral("itemselect")), 0);
}

TEST(DeviceProfile, AProfileAnotherProgramAddedShowsAfterTheNextChange) {
    PanelFixture f(2);
    f.panel->InitProfileList();
    // An entry from another program is made by copying Profile1's entry with a new name and UUID
    // and appending it to the list file without going through the panel.
    Json::Value list = f.ListFile();
    Json::Value entry = list["profilelist"][0];
    entry["profilename"] = "Theirs";
    entry["profileUUID"] = "theirs";
    list["profilelist"].append(entry);
    ASSERT_EQ(profiles::WriteJsonFile(f.user + "ProfileList.ini", list), 0);
    ASSERT_EQ(f.panel->AddProfile(), kDone);
    // After AddProfile the combo holds the file's entries in file order, so Theirs shows at index
    // 1 and the new profile lands at index 2, selected.
    EXPECT_EQ(f.Items(), (QStringList{"Profile1", "Theirs", "profile2"}));
    EXPECT_EQ(f.panel->GetSelectedProfile(), 2);
}

TEST(DeviceProfile, WithoutItsComboEveryOperationIsANoOp) {
    // A skin with no combo: nothing is created on disk, every operation reports kNothingToDo,
    // rename returns 0, the selection stays -1 and the user folder stays empty.
    PanelFixture f(2, QStringLiteral(R"(<CDeviceProfileUI>
        <Edit name="device_profile_name_edit"/></CDeviceProfileUI>)"));
    f.panel->InitProfileList();
    EXPECT_FALSE(QFile::exists(f.user + "ProfileList.ini"));
    EXPECT_EQ(f.panel->AddProfile(), ProfileStatus::kNothingToDo);
    EXPECT_EQ(f.panel->CopyProfile(), ProfileStatus::kNothingToDo);
    EXPECT_EQ(f.panel->DeleteProfile(), ProfileStatus::kNothingToDo);
    EXPECT_EQ(f.panel->ResetProfile(), ProfileStatus::kNothingToDo);
    EXPECT_EQ(f.panel->ImportProfile(f.user + "x.json"), ProfileStatus::kNothingToDo);
    EXPECT_EQ(f.panel->ExportProfile(f.user + "x.json"), ProfileStatus::kNothingToDo);
    EXPECT_EQ(f.panel->RenameProfile("x"), 0);
    EXPECT_FALSE(f.panel->SelectProfile(0, true));
    EXPECT_EQ(f.panel->GetSelectedProfile(), -1);
    EXPECT_TRUE(QDir(f.user).isEmpty());
}

TEST(DeviceProfile, SpreadMenuShowsAndHides) {
    PanelFixture f(2);
    f.panel->InitProfileList();
    ui::CControlUI* spread = f.host->Find("profile_fun_spread_btn");
    // The spread button's foreground image marks the menu state: it changes when the menu opens
    // and returns to the closed look when it closes.
    const QString closedLook = spread->GetForeImage();
    EXPECT_FALSE(f.panel->IsProfileMenuShown());
    f.panel->ShowProfileMenu(true);
    EXPECT_TRUE(f.panel->IsProfileMenuShown());
    EXPECT_TRUE(f.host->Find("device_add_btn")->IsVisible());
    EXPECT_NE(spread->GetForeImage(), closedLook);
    f.panel->ShowProfileMenu(false);
    EXPECT_FALSE(f.panel->IsProfileMenuShown());
    EXPECT_EQ(spread->GetForeImage(), closedLook);
}

TEST(DeviceProfileMessages, EveryRefusalHasItsTextInBothLanguages) {
    auto ids = [](const QString& file) {
        QFile f(platform::SkinFolder() + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        std::set<QString> found;
        // Collects the id of every <Text id="..."> element in a language file.
        const QRegularExpression text(QStringLiteral(R"re(<Text id="([^"]+)")re"));
        for (const auto& m : text.globalMatch(QString::fromUtf8(f.readAll())))
            found.insert(m.captured(1));
        return found;
    };
    const auto en = ids(QStringLiteral("lan_en.xml"));
    const auto cn = ids(QStringLiteral("lan_cn.xml"));
    std::vector<QString> needed;
    // Every status from kLimitReached to kImportBadName, taken as a run of consecutive enum
    // values, and every rename code except 1 must have a text in both files.
    for (int s = int(ProfileStatus::kLimitReached); s <= int(ProfileStatus::kImportBadName); ++s)
        needed.push_back(panels::ProfileStatusTextId(ProfileStatus(s)));
    for (int code : {-1, 0, 2, 3, 4})
        needed.push_back(panels::RenameResultTextId(code));
    for (const QString& id : needed) {
        EXPECT_FALSE(id.isEmpty());
        EXPECT_TRUE(en.count(id)) << id.toStdString();
        EXPECT_TRUE(cn.count(id)) << id.toStdString();
    }
    // Success and no-op results have no message, so their ids are empty.
    EXPECT_TRUE(panels::ProfileStatusTextId(kDone).isEmpty());
    EXPECT_TRUE(panels::ProfileStatusTextId(ProfileStatus::kNothingToDo).isEmpty());
    EXPECT_TRUE(panels::RenameResultTextId(1).isEmpty());
}

// Pictures of the panel with its menu open, for people to look at:
// <build>/screenshots/profile-panel-<language>-<dpi>.png.
TEST(DeviceProfileScreenshot, MenuOpenInBothLanguagesAtTwoDpis) {
    // Each language is loaded into the shared resource manager before its pictures are taken.
    auto* rm = ui::CResourceManager::GetInstance();
    for (const char* language : {"en", "cn"}) {
        ASSERT_TRUE(rm->LoadLanguage(platform::SkinFolder() + "lan_" + language + ".xml"));
        for (int dpi : {96, 192}) {
            // scale is 1 at 96 dpi and 2 at 192, so the panel is 952x48 or 1904x96 pixels and the
            // edit must be wider than 80 or 160.
            const int scale = dpi / 96;
            PanelFixture f(2, kPanelXml, QSize(952 * scale, 48 * scale), dpi);
            f.panel->InitProfileList();
            ASSERT_EQ(f.panel->CopyProfile(), kDone);
            f.panel->ShowProfileMenu(true);
            f.panel->SelectFunctionTab(1);
            f.panel->SetBkColor(0xFF15171C);  // the page's background
            // The layout is updated before positions are read, so the checks see the menu open and
            // tab 1 selected.
            f.host->pm->UpdateLayout();
            // Everything fits: the last tab ends inside the panel.
            const QRect tab = f.Tab("system_Op_tab")->GetPos();
            EXPECT_LE(tab.right(), f.panel->GetPos().right()) << language << dpi;
            EXPECT_GT(f.Edit()->GetPos().width(), 80 * scale) << language << dpi;
            // Saved as, for example, screenshots/profile-panel-cn-192.png under NUVARO_BINARY_DIR.
            const QImage image = f.host->widget->grab().toImage();
            const QString dir = QStringLiteral(NUVARO_BINARY_DIR "/screenshots");
            QDir().mkpath(dir);
            EXPECT_TRUE(image.save(
                QStringLiteral("%1/profile-panel-%2-%3.png").arg(dir).arg(language).arg(dpi)));
        }
    }
    // English is loaded again so that tests run after this one do not get the Chinese texts.
    ASSERT_TRUE(rm->LoadLanguage(platform::SkinFolder() + "lan_en.xml"));
}
