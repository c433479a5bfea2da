// The profile rows over a virtual mouse whose page carries the real profile
// panel: the delayed switch, add, delete and reset applied to the device,
// the palette file kept on Cancel, and the macro results of a switch.
#include "DeviceTestSupport.h"
#include "app/ProfileActions.h"
#include "devices/mouse/MouseSettingsBlock.h"
#include "panels/DeviceProfileUI.h"
#include "panels/FileDialog.h"
#include "profiles/JsonFile.h"
#include "ui/UICombo.h"
#include "ui/UIResourceManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <deque>

namespace {

using app::ProfileActions;
using devices::CVelmoraMouseDevice;

// The mouse with its macro transfer answer chosen by the test, counting
// key downloads.
class ScriptedMouse : public CVelmoraMouseDevice {
public:
    // Zero lets the base class transfer the macros. Any other value is returned without a
    // transfer, which lets a case force -1 or an overflow count.
    int macroResult = 0;
    int keyDownloads = 0;
    // Counts each key download and keeps the base behaviour, so a test can tell whether a switch
    // reached the keys.
    int DownloadCurrentKeys(int profile) override {
        ++keyDownloads;
        return CVelmoraMouseDevice::DownloadCurrentKeys(profile);
    }

protected:
    int DoDownloadMacros(const std::vector<int>& macros) override {
        return macroResult == 0 ? CVelmoraMouseDevice::DoDownloadMacros(macros) : macroResult;
    }
};

// Gives an empty array when the file can't be opened.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Message {
    QString text;
    bool isId;
    int buttons;
};

// Stands in for the window. It records every message, counts switch-timer starts and music-light
// resets, keeps the last edit state, and answers confirmations from a queue.
class FakeHost : public ProfileActions::Host {
public:
    devices::CVelmoraUSBDevice* device = nullptr;
    std::vector<Message> messages;
    std::deque<int> answers;  // confirm (1) when empty
    int timerStarts = 0;
    int musicResets = 0;
    int editState = -1;

    devices::CVelmoraUSBDevice* ActiveDevice() const override { return device; }
    int ShowMessage(const QString& text, bool isId, int buttons) override {
        messages.push_back({text, isId, buttons});
        // With nothing queued, every message is confirmed. A queued 0 plays Cancel for one message
        // only.
        if (answers.empty())
            return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    QSize ScreenSizeInDevicePixels() const override { return {2560, 1440}; }
    QWidget* DialogOwner() const override { return nullptr; }
    void StartSwitchTimer() override { ++timerStarts; }
    void ResetMusicLight() override { ++musicResets; }
    void SetEditState(int state) override { editState = state; }
};

// Keeps the filter and suggested name of the last call and returns the preset answer. An empty
// answer plays a cancelled dialog.
class FakeDialog : public panels::IFileDialog {
public:
    QString openAnswer, saveAnswer, suggested, filter;
    QString GetOpenFileName(QWidget*, const QString&, const QString& f) override {
        filter = f;
        return openAnswer;
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString& f, const QString& name,
                            const QString&) override {
        filter = f;
        suggested = name;
        return saveAnswer;
    }
};

class ProfileActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        devtest::EnsureRegistered();
        panels::RegisterDeviceProfile();
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        // Only the page's device tag becomes a ScriptedMouse, so the overrides apply to the page's
        // device. Other tags return null.
        callback.make = [](const QString& tag) -> ui::CControlUI* {
            return tag == QLatin1String("VelmoraMouseDevice") ? new ScriptedMouse() : nullptr;
        };
        QString xml = devtest::MousePageXml();
        // Puts the real profile panel and a keyset_layout control at the start of the device
        // element. The reset test later checks that keyset_layout gets hidden.
        xml.replace(QStringLiteral("<VelmoraMouseDevice name=\"mousepage\">"),
                    QStringLiteral("<VelmoraMouseDevice name=\"mousepage\"><Include "
                                   "source=\"XML\\CustomControlXML\\DeviceProfile.xml\"/>"
                                   "<HorizontalLayout name=\"keyset_layout\" width=\"10\"/>"));
        host = std::make_unique<uitest::Host>(xml, QSize(1000, 600), 96, &callback);
        device = dynamic_cast<ScriptedMouse*>(host->root);
        ASSERT_NE(device, nullptr);
        devtest::ConfigureMouse(*device, folder.name, &power);
        ASSERT_EQ(device->OpenConnection(devtest::kMouseCable, false), 1);
        ASSERT_EQ(device->OnDeviceOpened(), 1);
        panel = dynamic_cast<panels::CDeviceProfileUI*>(host->Find("DeviceProfileItem"));
        ASSERT_NE(panel, nullptr);
        // The checks read this panel and expect the device to act on the same object.
        ASSERT_EQ(device->GetProfilePanel(), static_cast<devices::IProfilePanel*>(panel));
        fake.device = device;
        // The virtual mouse whose memory regions show what the device wrote.
        mouse = bus->Device(sim::DeviceKind::Mouse);
    }
    // device stays null if SetUp stopped before the cast.
    void TearDown() override {
        if (device)
            device->StopThreads();
    }

    // The settings block of on-device profile 0.
    devices::mouse::MouseSettingsBlock Settings() const {
        // Decodes the first SettingsBytes-sized part of the region. copy_n needs the region to be
        // at least that long.
        const auto all = mouse->RegionBytes(QStringLiteral("settings"));
        devices::mouse::SettingsBytes bytes{};
        std::copy_n(all.begin(), bytes.size(), bytes.begin());
        return devices::mouse::MouseSettingsBlock::Decode(bytes);
    }
    Json::Value ProfileFile(int index) const {
        return profiles::readjsonFile(panel->GetProfilePathAt(index));
    }
    // Gives profile `index` other DPI stages in its file.
    void SetStageDpi(int index, int stage, int dpiIndex) {
        // Sets both the X and Y index of the stage, and the write must return 0.
        Json::Value file = ProfileFile(index);
        file["Device"][0]["DPIStages"]["StageDPIs"][stage]["StageDPIX"] = dpiIndex;
        file["Device"][0]["DPIStages"]["StageDPIs"][stage]["StageDPIY"] = dpiIndex;
        ASSERT_EQ(profiles::WriteJsonFile(panel->GetProfilePathAt(index), file), 0);
    }
    void UserPicks(int index) {
        // Selects with notification, then calls the handler as the window would. The switch itself
        // waits for OnSwitchTimer.
        auto* combo = host->Find<ui::CComboUI>("device_profile_combo");
        combo->SelectItem(index, false, true);
        actions.OnProfileComboSelect();
    }

    devtest::UserFolder folder;
    // Members are built in declaration order, so the virtual bus exists before SetUp opens the
    // connection.
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mouse})};
    devtest::Callback callback;
    devtest::RecordingPowerPanel power;
    std::unique_ptr<uitest::Host> host;
    ScriptedMouse* device = nullptr;
    panels::CDeviceProfileUI* panel = nullptr;
    sim::VirtualDevice* mouse = nullptr;
    FakeHost fake;
    FakeDialog dialog;
    // Declared after the fake host and the dialog, so both are built before actions and outlive
    // it.
    ProfileActions actions{fake, dialog};
};

}  // namespace

TEST_F(ProfileActionsTest, TheSwitchWaitsForTheTimerAndAppliesTheLastChoice) {
    // Two copies give three rows. Rows 1 and 2 get stage-0 indexes 10 and 20, so the block shows
    // which pick was applied: 20 means the last one, and exactly one key download follows.
    ASSERT_EQ(panel->CopyProfile(), profiles::ProfileStatus::kDone);
    ASSERT_EQ(panel->CopyProfile(), profiles::ProfileStatus::kDone);
    SetStageDpi(1, 0, 10);
    SetStageDpi(2, 0, 20);
    const QString first = device->GetProfileName();
    UserPicks(1);
    UserPicks(2);
    EXPECT_EQ(fake.timerStarts, 2);
    EXPECT_EQ(device->GetProfileName(), first);  // nothing before the timer
    const int keysBefore = device->keyDownloads;
    actions.OnSwitchTimer();
    EXPECT_EQ(device->GetProfileName(), panel->GetCurrentProfileUUID());
    EXPECT_EQ(panel->GetCurrentProfileUUID(),
              QFileInfo(panel->GetProfilePathAt(2)).completeBaseName());
    EXPECT_EQ(profiles::readjsonFile(folder.Path() + "ProfileList.ini")["profileselect"].asInt(),
              2);
    // Stage 1's DPI index reached the device's settings block.
    EXPECT_EQ(Settings().stages[0].dpiX, 20);
    EXPECT_EQ(device->keyDownloads, keysBefore + 1);
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(ProfileActionsTest, AnAddedProfileIsSelectedAndApplied) {
    SetStageDpi(0, 0, 30);
    // The queued 0 cancels the first add. The second add takes the default confirm and reports
    // message_text_27 with buttons 1.
    fake.answers = {0};  // Cancel: nothing
    actions.AddProfile();
    EXPECT_EQ(panel->GetProfileCount(), 1);
    actions.AddProfile();
    ASSERT_EQ(panel->GetProfileCount(), 2);
    EXPECT_EQ(fake.messages.back().text, "message_text_27");
    EXPECT_EQ(fake.messages.back().buttons, 1);
    EXPECT_EQ(panel->GetSelectedProfile(), 1);
    EXPECT_EQ(device->GetProfileName(), QFileInfo(panel->GetProfilePathAt(1)).completeBaseName());
    // The template's stage 1 (index 2), not the old profile's 30.
    EXPECT_EQ(Settings().stages[0].dpiX, 2);
}

TEST_F(ProfileActionsTest, DeletingTheSelectedProfileMovesTheDeviceToTheNewSelection) {
    // After switching to the copy, the delete is confirmed by default. Its file goes, row 0 is
    // selected, and its index 40 reaches the block.
    ASSERT_EQ(panel->CopyProfile(), profiles::ProfileStatus::kDone);
    SetStageDpi(0, 0, 40);
    UserPicks(1);
    actions.OnSwitchTimer();
    const QString deleted = panel->GetProfilePathAt(1);
    ASSERT_EQ(device->GetProfilePath(), deleted);
    actions.DeleteProfile();
    EXPECT_EQ(fake.messages.back().text, "message_text_30");
    EXPECT_FALSE(QFile::exists(deleted));
    EXPECT_EQ(panel->GetSelectedProfile(), 0);
    EXPECT_EQ(device->GetProfilePath(), panel->GetProfilePathAt(0));
    EXPECT_EQ(Settings().stages[0].dpiX, 40);
    // The next save goes to the profile in use; the deleted file stays gone.
    EXPECT_EQ(device->SaveProfile(), 1);
    EXPECT_FALSE(QFile::exists(deleted));
}

TEST_F(ProfileActionsTest, ResetTouchesThePaletteOnlyAfterOk) {
    const QString palette = platform::GetUserDataRoot() + ProfileActions::kPaletteFileName;
    ASSERT_TRUE(QFile(palette).open(QIODevice::WriteOnly));
    SetStageDpi(0, 0, 50);
    // Reloads profile 0 so the device holds the edited file before the reset.
    device->LoadProfile();
    fake.answers = {0};
    // Cancelled: the palette, the file and the music light stay as they were.
    actions.ResetProfile();
    EXPECT_EQ(fake.messages.back().text, "message_text_22");
    EXPECT_TRUE(QFile::exists(palette));
    EXPECT_EQ(ProfileFile(0)["Device"][0]["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 50);
    EXPECT_EQ(fake.musicResets, 0);

    // With the default OK, the palette is removed, profile 0 returns to the template's index 2 in
    // file and device, the music light resets once, and the shown keyset_layout is hidden.
    host->Find("keyset_layout")->SetVisible(true);
    actions.ResetProfile();
    EXPECT_FALSE(QFile::exists(palette));
    EXPECT_EQ(ProfileFile(0)["Device"][0]["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 2);
    EXPECT_EQ(Settings().stages[0].dpiX, 2);
    EXPECT_EQ(fake.musicResets, 1);
    EXPECT_EQ(fake.editState, 1);
    EXPECT_FALSE(host->Find("keyset_layout")->IsOwnVisible());
}

TEST_F(ProfileActionsTest, AResetWithoutATemplateChangesNothingAndSaysSo) {
    // The template path names a file that isn't there. The confirm comes first, then the missing
    // template is reported as a second message, and the file's bytes stay the same.
    panel->SetProfileFolders(folder.Path(), folder.Path() + "no-template.Json");
    const QByteArray before = ReadAll(panel->GetProfilePathAt(0));
    actions.ResetProfile();
    ASSERT_EQ(fake.messages.size(), 2u);
    EXPECT_EQ(fake.messages[1].text, "profile_msg_no_template");
    EXPECT_EQ(ReadAll(panel->GetProfilePathAt(0)), before);
    EXPECT_EQ(fake.musicResets, 0);
}

TEST_F(ProfileActionsTest, MacroResultsOfASwitch) {
    ASSERT_EQ(panel->CopyProfile(), profiles::ProfileStatus::kDone);
    auto* rm = ui::CResourceManager::GetInstance();
    // The English language file fills in the count text expected for result 3.
    ASSERT_TRUE(rm->LoadLanguage(platform::SkinFolder() + "lan_en.xml"));
    struct Case {
        int macroResult;
        QString message;
        bool keys;
    } cases[] = {
        {0, QString(), true},
        {-1, QStringLiteral("message_text_7"), false},  // the device keeps its keys
        {3, QStringLiteral("The macros are 3 steps too long for the device memory. Nothing was written."), false},
    };
    for (const Case& c : cases) {
        fake.messages.clear();
        device->macroResult = c.macroResult;
        const int keys = device->keyDownloads;
        // Result 0 goes to row 1; the failing cases go back to row 0. Both failures skip the key
        // download and show one message with buttons 0.
        UserPicks(c.macroResult == 0 ? 1 : 0);
        actions.OnSwitchTimer();
        EXPECT_EQ(device->keyDownloads - keys, c.keys ? 1 : 0) << c.macroResult;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(fake.messages.empty()) << c.macroResult;
        } else {
            ASSERT_EQ(fake.messages.size(), 1u) << c.macroResult;
            EXPECT_EQ(fake.messages[0].text, c.message);
            EXPECT_EQ(fake.messages[0].buttons, 0);
        }
    }
}

TEST(ProfileActionsText, CountTextTakesOnlyItsFirstPlaceholder) {
    // Only the first %d takes the number. With no placeholder, the number is appended after a
    // space.
    EXPECT_EQ(app::FormatCountText("%d macros", 3), "3 macros");
    EXPECT_EQ(app::FormatCountText("%d of %d %s", 3), "3 of %d %s");
    EXPECT_EQ(app::FormatCountText("no number", 3), "no number 3");
}

TEST(ProfileActionsText, ExportSuggestsAPlainFileName) {
    // A slash becomes an underscore, while ".." and a blank name fall back to profile.json.
    EXPECT_EQ(app::SuggestedFileName("Gaming"), "Gaming.json");
    EXPECT_EQ(app::SuggestedFileName("a/b"), "a_b.json");
    EXPECT_EQ(app::SuggestedFileName(".."), "profile.json");
    EXPECT_EQ(app::SuggestedFileName(" "), "profile.json");
}

TEST_F(ProfileActionsTest, RenameImportExportAndTheMenu) {
    panel->SetNameEditText(QString());
    // Each rename checks one rule: blank text gives message_text_25, an ampersand gives
    // message_text_5_3, and Mine is accepted silently.
    actions.RenameProfile();  // an empty edit does nothing
    EXPECT_TRUE(fake.messages.empty());
    const std::pair<const char*, const char*> renames[] = {
        {" ", "message_text_25"}, {"a&b", "message_text_5_3"}, {"Mine", nullptr}};
    for (const auto& [name, message] : renames) {
        fake.messages.clear();
        panel->SetNameEditText(QString::fromUtf8(name));
        actions.RenameProfile();
        if (message) {
            ASSERT_EQ(fake.messages.size(), 1u) << name;
            EXPECT_EQ(fake.messages[0].text, message);
        } else {
            EXPECT_TRUE(fake.messages.empty()) << name;
        }
    }
    EXPECT_EQ(panel->GetSelectedProfileName(), "Mine");

    // The export is written one level above the user folder and must equal profile 0's file.
    dialog.saveAnswer = folder.Path() + "../exported.json";
    actions.ExportProfile();
    EXPECT_EQ(dialog.filter, "Profile Files(*.json)");
    EXPECT_EQ(dialog.suggested, "Mine.json");
    EXPECT_EQ(profiles::readjsonFile(dialog.saveAnswer), ProfileFile(0));

    dialog.openAnswer = dialog.saveAnswer;
    actions.ImportProfile();
    EXPECT_EQ(panel->GetProfileCount(), 2);
    EXPECT_EQ(panel->GetSelectedProfile(), 0);  // an import does not switch
    dialog.openAnswer.clear();
    actions.ImportProfile();  // cancelled
    EXPECT_EQ(panel->GetProfileCount(), 2);

    EXPECT_FALSE(panel->IsProfileMenuShown());
    actions.ToggleProfileMenu();
    EXPECT_TRUE(panel->IsProfileMenuShown());
    actions.ToggleProfileMenu();
    EXPECT_FALSE(panel->IsProfileMenuShown());
}

TEST_F(ProfileActionsTest, WithoutAnActiveDeviceNothingHappens) {
    // With no active device, every action returns before showing any message or changing the rows.
    fake.device = nullptr;
    actions.AddProfile();
    actions.DeleteProfile();
    actions.ResetProfile();
    actions.OnSwitchTimer();
    actions.RenameProfile();
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(panel->GetProfileCount(), 1);
}
