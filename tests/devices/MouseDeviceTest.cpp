// The mouse device against the virtual mouse: connection read, settings
// block, DPI controls, keys, macros, shoot data, status and the mended
// faults (checked values, failure codes, unread key tables, key map).
#include "DeviceTestSupport.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/light/LightFrame.h"
#include "devices/mouse/MouseKeyMap.h"
#include "panels/MpDevicePowerUI.h"

#include <gtest/gtest.h>
#include <QFile>

using namespace devices;
using namespace devices::mouse;

namespace {

class MouseDevice : public ::testing::Test {
protected:
    // SetUp only connects. Open is separate so that a test can change the virtual mouse before the
    // connection read, and Open discards that read's commands.
    void SetUp() override {
        ASSERT_TRUE(rig.device);
        d = rig.device;
        ASSERT_TRUE(rig.Connect());
        trace.Attach(d->Channel());
    }
    void Open() {
        ASSERT_EQ(d->OnDeviceOpened(), kDone);
        trace.Take();
    }
    ui::COptionUI* Option(const QString& name) { return rig.host->Find<ui::COptionUI>(name); }
    QByteArray ProfileBytes() {
        // If the file cannot be opened, readAll gives an empty array, which then compares unequal
        // to a real profile.
        QFile f(d->GetProfilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void WriteUserFile(const QString& name, const QByteArray& text) {
        QFile f(rig.folder.Path() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    std::vector<uint8_t> Keys() { return rig.mouse->RegionBytes("keys"); }
    int WriteDefault() { return d->WriteDeviceSettings(0, 0, 1, 1920, 1080); }

    devtest::MouseRig rig;
    CVelmoraMouseDevice* d = nullptr;
    devtest::CommandTrace trace;
};

}  // namespace

TEST_F(MouseDevice, ConnectionReadsInformationKeysProfileAndSettings) {
    Open();
    EXPECT_TRUE(d->HasInformation());
    // The range of 148 comes from the mouse's information block.
    EXPECT_EQ(d->GetDpiScale().maxIndex, 148);
    EXPECT_TRUE(d->IsKeyTableCurrent());
    EXPECT_EQ(d->GetKeyPositions(), (KeyPositions{0, 1, 2, 3, 4, 6, 7, 8, 5, 9, 10}));
    // The key map file exists because the mouse's table matched the defaults completely.
    EXPECT_TRUE(QFile::exists(rig.folder.Path() + kKeyMapFileName));
    // A profile list and its profile file were made from the template.
    EXPECT_TRUE(QFile::exists(rig.folder.Path() + "ProfileList.ini"));
    EXPECT_TRUE(QFile::exists(d->GetProfilePath()));
    // The settings of the mouse's active profile reached the profile.
    const Json::Value section = rig.ProfileSection();
    EXPECT_EQ(section["LightInfo"]["SelectItem"].asInt(), 1);  // effect id 1 at position 1
    EXPECT_EQ(section["LightInfo"]["Speed"].asInt(), 2);
    EXPECT_EQ(section["DPIStages"]["StageActive"].asInt(), 1);
    // The page shows the stages, their DPI and the report rate.
    auto* slider = rig.host->Find<ui::CSliderUI>("DPI_slider_4");
    EXPECT_EQ(slider->GetMaxValue(), 148);
    // Index 55 is 5000 + 7 × 200 = 6400, which is the text shown in the edit.
    EXPECT_EQ(slider->GetValue(), 55);
    EXPECT_EQ(rig.host->Find<ui::CEditUI>("DPI_edit_4")->GetText(), "6400");
    EXPECT_TRUE(Option("DPI_select_check_1")->IsSelected());
    EXPECT_TRUE(Option("polling_rate_option_3")->IsSelected());
    EXPECT_EQ(d->GetDpiColor(2), 0xFF0000FFu);
    EXPECT_TRUE(d->IsLightThreadRunning());
    EXPECT_EQ(d->IsLinkAlive(), 1);  // a cable is always a live link
}

TEST_F(MouseDevice, SettingsBlockIsWrittenFromTheProfileAsTabled) {
    Open();
    // Stage 2 dragged to index 60 (5000 + 12 x 200 DPI), stage 3 off,
    // stage 4 green, report rate 1, the high correction selected.
    EXPECT_EQ(d->StoreDpiIndex(2, 60), 60);
    // Index 60 is 5000 + 12 × 200 = 7400.
    EXPECT_EQ(rig.host->Find<ui::CEditUI>("DPI_edit_2")->GetText(), "7400");
    d->SetDpiStageEnabled(3, false);
    d->StoreDpiColor(4, 0, 255, 0);
    MousePointerSettings pointer = MousePointerSettings::FromWords(d->GetSystemWords());
    pointer.reportRate = 1;
    d->SetSystemWords(pointer.ToWords());
    Json::Value section = d->Profile().WorkingDocument();
    section["CorrectInfo"][2]["CorrectSelect"] = 1;
    d->Profile().SetWorkingDocument(section);
    ASSERT_EQ(d->SaveProfile(), 1);
    ASSERT_EQ(d->WriteDeviceSettings(0, 0, 1, 3840, 2160), kDone);

    const std::vector<uint8_t> b = rig.Settings(0);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 1);  // effect index 1 -> id 1
    // Byte 3 is stored inverted, as 4 minus the speed.
    EXPECT_EQ(b[3], 2);  // 4 - speed 2
    EXPECT_EQ(b[9], 0);
    EXPECT_EQ(b[11], 1);
    EXPECT_EQ(b[12], 1);
    // Stage 2 is written as enabled with X and Y both 60, little-endian, and colour 0, 0, 255.
    const std::vector<uint8_t> stage2 = {1, 0, 60, 0, 60, 0, 0, 0, 255};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 32, b.begin() + 41), stage2);
    EXPECT_EQ(b[41], 0);  // stage 3 disabled
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 56, b.begin() + 59),
              (std::vector<uint8_t>{0, 255, 0}));  // stage 4 colour
    EXPECT_EQ(b[59], 1);
    // 3840 is 0x0F00 and 2160 is 0x0870, each stored little-endian as given, with no scaling.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 60, b.begin() + 64),
              (std::vector<uint8_t>{0x00, 0x0F, 0x70, 0x08}));  // 3840 x 2160 as given
    // Selecting the high correction puts 8 and 4 in the last two fields.
    EXPECT_EQ(b[64], 8);
    EXPECT_EQ(b[65], 4);
    // And in the profile file.
    const Json::Value stages = rig.ProfileSection()["DPIStages"]["StageDPIs"];
    EXPECT_EQ(stages[2]["StageDPIX"].asInt(), 60);
    EXPECT_EQ(stages[3]["StageActive"].asInt(), 0);
    EXPECT_EQ(rig.ProfileSection()["ReportStages"]["StageActive"].asInt(), 1);
}

TEST_F(MouseDevice, EffectIndexesOutsideTheBuiltInListWriteTheFirstEffect) {
    Open();
    for (uint32_t effect : {12u, 40u, 11u}) {
        LightWords w = d->GetLightParams();
        w[0] = (w[0] & ~0xFFu) | effect;
        d->SetLightParams(w);
        ASSERT_EQ(WriteDefault(), kDone);
        // Index 11 is still written as itself, while 12 and 40 are replaced by effect 0. The last
        // built-in index is therefore 11.
        EXPECT_EQ(rig.Settings(0)[1], effect == 11 ? 11 : 0) << effect;
    }
}

TEST_F(MouseDevice, OutOfRangeSettingsReadChangesNothing) {
    Open();
    const QByteArray before = ProfileBytes();
    const auto copy = d->GetSettingsCopy();
    struct Case {
        std::size_t byte;
        uint8_t value;
        const char* field;
    } cases[] = {{2, 5, "brightness"}, {3, 9, "speed"},     {11, 7, "report rate"},
                 {12, 5, "DPI stage"}, {1, 0x40, "effect"}, {0, 16, "active profile"}};
    // Each case breaks one byte of the active block. The read must fail naming the field in the
    // debug output, and leave both the profile file and the settings copy unchanged. The whole
    // region is restored before the next case.
    for (const Case& c : cases) {
        const auto saved = rig.mouse->RegionBytes("settings");
        ASSERT_TRUE(rig.mouse->SetRegionBytes("settings", c.byte, {c.value}));
        uitest::DebugCapture debug;
        EXPECT_EQ(d->ReadDeviceSettings(), kBadDeviceValue) << c.field;
        EXPECT_TRUE(debug.Contains(QString::fromLatin1(c.field))) << c.field;
        EXPECT_EQ(ProfileBytes(), before) << c.field;
        EXPECT_EQ(d->GetSettingsCopy(), copy) << c.field;
        ASSERT_TRUE(rig.mouse->SetRegionBytes("settings", 0, saved));
    }
    // A good read keeps the previous copy and clears byte 9.
    ASSERT_TRUE(rig.mouse->SetRegionBytes("settings", 9, {0x55}));
    ASSERT_TRUE(rig.mouse->SetRegionBytes("settings", 2, {2}));
    EXPECT_EQ(d->ReadDeviceSettings(), kDone);
    EXPECT_EQ(d->GetPreviousSettingsCopy(), copy);
    EXPECT_EQ(d->GetSettingsCopy()[9], 0);
    EXPECT_EQ(rig.ProfileSection()["LightInfo"]["Light"].asInt(), 2);
}

TEST_F(MouseDevice, BadInformationBlockFailsTheConnectionRead) {
    // Info bytes 12 and 13 hold the DPI maximum.
    ASSERT_TRUE(rig.mouse->SetRegionBytes("info", 12, {0, 0}));  // DPI maximum 0
    uitest::DebugCapture debug;
    EXPECT_EQ(d->OnDeviceOpened(), kBadDeviceValue);
    EXPECT_TRUE(debug.Contains("DPI maximum"));
    EXPECT_FALSE(d->HasInformation());
    EXPECT_FALSE(d->IsKeyTableCurrent());
    // The refused connection read leaves no current key table, so DownloadCurrentKeys does
    // nothing.
    EXPECT_EQ(d->DownloadCurrentKeys(0), kNothingDone);
}

TEST_F(MouseDevice, FailuresAreReturnedAndEveryAccessIsEnded) {
    Open();
    EXPECT_EQ(d->WriteDeviceSettings(5, 0, 1, 1920, 1080), hid::kResultStatusFF);
    EXPECT_EQ(trace.Take(), (std::vector<uint8_t>{0x01, 0x06, 0x02}));
    EXPECT_EQ(d->DownloadCurrentKeys(1), hid::kResultBadProfile);
    // A key download for profile 1 refreshes the information with 0x03 and is then refused before
    // any key command is sent.
    EXPECT_EQ(trace.Take(), (std::vector<uint8_t>{0x03}));  // information refreshed only
    // A macro image that passes the size check but not the mouse's memory:
    // the transfer fails and says so.
    ASSERT_TRUE(rig.mouse->SetRegionBytes("info", 6, {32}));
    // 600 events of one macro in a single image, sent after info byte 6 is changed.
    WriteUserFile("macro.config", R"({"MacroInfo": [{"Guid": "big", "MacroName": "Big"}]})");
    QByteArray events = R"({"Events": [)";
    for (int i = 0; i < 600; ++i)
        events += QByteArray(i ? "," : "") +
                  R"({"Action": "down", "Button": 4, "Type": 1, "Delay": "5"})";
    WriteUserFile("big.mac", events + "]}");
    EXPECT_EQ(d->DownloadMacros({0}), kTransferFailed);
    const auto ids = trace.Take();
    // Even the failed transfer starts after the information refresh and ends with 0x02.
    EXPECT_EQ(ids.front(), 0x03);
    EXPECT_EQ(ids.back(), 0x02);
}

TEST_F(MouseDevice, KeysAreNeverWrittenFromATableNotReadOnThisConnection) {
    EXPECT_EQ(d->DownloadCurrentKeys(0), kNothingDone);  // never read
    Open();
    EXPECT_EQ(d->DownloadCurrentKeys(0), kDone);
    trace.Take();
    // Closing the connection drops the table that was read, so after reconnecting the keys cannot
    // be written until Open reads them again, and nothing is sent meanwhile.
    d->CloseConnection();
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(d->DownloadCurrentKeys(0), kNothingDone);  // a new connection, not read yet
    EXPECT_TRUE(trace.Take().empty());
    Open();
    EXPECT_EQ(d->DownloadCurrentKeys(0), kDone);
}

TEST_F(MouseDevice, RemappedKeysKeepTheirPositionOnTheNextConnection) {
    Open();
    KeyTable keys = d->GetKeyAssignments();
    keys[3].current = {0x10, 0x01, 0x00};  // key 3 (position 3) does a left click
    // The DPI key sits at position 5, so its action occupies bytes 15 to 17.
    keys[8].current = {0x10, 0x02, 0x00};  // the DPI key (position 5) a right click
    ASSERT_EQ(d->DownloadKeyAssignments(0, keys), kDone);
    std::vector<uint8_t> expected = d->GetDeviceKeyTable();
    EXPECT_EQ(Keys(), expected);
    EXPECT_EQ(std::vector<uint8_t>(expected.begin() + 15, expected.begin() + 18),
              (std::vector<uint8_t>{0x10, 0x02, 0x00}));

    // Next connection: the defaults of keys 3 and 8 are gone from the mouse's
    // table, the stored map still knows where they are.
    d->CloseConnection();
    ASSERT_TRUE(rig.Connect());
    Open();
    // On the next connection the mouse's table no longer matches the defaults, so the positions
    // come from the map stored at the first connection.
    EXPECT_EQ(d->GetKeyPositions(), (KeyPositions{0, 1, 2, 3, 4, 6, 7, 8, 5, 9, 10}));
    EXPECT_TRUE(rig.host->Find("key_3")->IsEnabled());
    keys[3].current = {0x10, 0x04, 0x00};
    ASSERT_EQ(d->DownloadKeyAssignments(0, keys), kDone);
    // Key 3 is still written at position 3, bytes 9 and 10.
    EXPECT_EQ(Keys()[9], 0x10);
    EXPECT_EQ(Keys()[10], 0x04);
}

TEST_F(MouseDevice, KeysWithoutAKnownPositionAreShownAbsentAndNeverWritten) {
    // Another program left the DPI key doing a left click, and no map is
    // stored yet.
    ASSERT_TRUE(rig.mouse->SetRegionBytes("keys", 15, {0x10, 0x01, 0x00}));
    Open();
    // Without a stored map, key 8 has no known position. The incomplete map is not saved, the
    // key's button is disabled, and selecting the key is ignored.
    EXPECT_EQ(d->GetKeyPositions()[8], kNoKeyPosition);
    EXPECT_FALSE(QFile::exists(rig.folder.Path() + kKeyMapFileName));
    EXPECT_FALSE(rig.host->Find("key_8")->IsEnabled());
    EXPECT_TRUE(rig.host->Find("key_7")->IsEnabled());
    d->SelectKey(8);
    EXPECT_EQ(d->GetSelectedKey(), -1);
    KeyTable keys = d->GetKeyAssignments();
    keys[8].current = {0x10, 0x08, 0x00};
    ASSERT_EQ(d->DownloadKeyAssignments(0, keys), kDone);
    const auto table = Keys();
    // The new assignment for key 8 is not written, so position 5 keeps the left click.
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 15, table.begin() + 18),
              (std::vector<uint8_t>{0x10, 0x01, 0x00}));
}

TEST_F(MouseDevice, MacroSlotsAreSharedAndUnknownMacrosReset) {
    Open();
    WriteUserFile("macro.config",
                  R"({"MacroInfo": [{"Guid": "m0", "MacroName": "A"},
                                    {"Guid": "m1", "MacroName": "B"}]})");
    WriteUserFile("m1.mac", R"({"Events": [
        {"Action": "down", "Button": 4, "Type": 1, "Delay": "300"},
        {"Action": "up", "Button": 4, "Type": 1, "Delay": "0"}]})");
    KeyTable keys = d->GetKeyAssignments();
    // Keys 1 and 2 both refer to macro 1, which is sent as the only macro and written as slot 0,
    // while key 2 keeps its third byte 3. Macro 5 does not exist, so key 4 falls back to its
    // default action.
    keys[1].current = {0x70, 1, 0};
    keys[2].current = {0x71, 1, 3};
    keys[4].current = {0x70, 5, 0};  // there are only two macros
    ASSERT_EQ(d->DownloadKeyAssignments(0, keys), kDone);
    const auto table = Keys();
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 3, table.begin() + 6),
              (std::vector<uint8_t>{0x70, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 6, table.begin() + 9),
              (std::vector<uint8_t>{0x71, 0, 3}));
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 12, table.begin() + 15),
              (std::vector<uint8_t>{0x10, 0x08, 0}));  // back to its default

    d->Profile().SetKeyAssignments(keys);
    ASSERT_EQ(d->SaveProfile(), 1);
    ASSERT_EQ(d->LoadProfile(), 1);
    // CollectMacros lists each macro used once, here only macro 1.
    EXPECT_EQ(d->CollectMacros(), (std::vector<int>{1}));
    ASSERT_EQ(d->DownloadMacros(d->CollectMacros()), 0);
    const auto macro = rig.mouse->RegionBytes("macro");
    // The image is 30 bytes: a 16-byte header with size 30 and one list, the offset 18, an event
    // count of 2, then two 4-byte events. The first event stores its delay of 300 as 2C 01.
    const std::vector<uint8_t> image = {0xAA, 0x55, 30,   0,    1,    0, 0,  0, 0, 0,
                                        0,    0,    0,    0,    0,    0, 18, 0, 2, 0,
                                        0,    0,    0x2C, 0x01, 0x81, 4, 0,  0, 1, 4};
    EXPECT_EQ(std::vector<uint8_t>(macro.begin(), macro.begin() + 30), image);
    // CheckMacroAssignments resets the assignment of the missing macro.
    d->CheckMacroAssignments();
    EXPECT_EQ(d->GetKeyAssignments()[4].current, (profiles::KeyAction{0x10, 0x08, 0}));
    // The stored assignment packs the three action bytes with the first in the high byte: 0x10,
    // 0x08, 0 gives 0x100800.
    EXPECT_EQ(rig.ProfileSection()["KeyList"][4]["Assignment"].asInt(), 0x100800);
}

TEST_F(MouseDevice, MacrosLargerThanTheMemoryReportTheExcessAndSendNothing) {
    Open();
    WriteUserFile("macro.config",
                  R"({"MacroInfo": [{"Guid": "a", "MacroName": "A"},
                                    {"Guid": "b", "MacroName": "B"}]})");
    // Two macros of 255 events: 16 + 12 + 4 x 510 = 2068 bytes, 20 more
    // than the 2048 bytes of macro memory.
    QByteArray events = R"({"Events": [)";
    for (int i = 0; i < 255; ++i)
        events +=
            QByteArray(i ? "," : "") + R"({"Action": "up", "Button": 1, "Type": 1, "Delay": "1"})";
    WriteUserFile("a.mac", events + "]}");
    WriteUserFile("b.mac", events + "]}");
    // Oversized macros make DownloadMacros return 6, and only the information refresh 0x03 is
    // sent.
    EXPECT_EQ(d->DownloadMacros({0, 1}), 6);
    EXPECT_EQ(trace.Take(), (std::vector<uint8_t>{0x03}));
    // A macro the list does not have is an empty one; the rest fits.
    EXPECT_EQ(d->DownloadMacros({0, 7}), 0);
    const auto ids = trace.Take();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 0x15), ids.end());
}

TEST_F(MouseDevice, ShootDataOfTheFourGunsIsWrittenAsOneImage) {
    Open();
    for (int gun = 0; gun < 4; ++gun)
        WriteUserFile(QStringLiteral("ShootData_%1.Shoot").arg(gun),
                      QStringLiteral(R"({"Events": [{"Action": "down", "Button": %1,
                                       "Type": 4, "Delay": "7"}]})")
                          .arg(gun + 1)
                          .toUtf8());
    ASSERT_EQ(d->DownloadShootData(), kDone);
    const auto shoot = rig.mouse->RegionBytes("shoot");
    // 16 + 4 x 2 offsets + 4 x (4 + 4) = 56 bytes.
    EXPECT_EQ(shoot[2], 56);
    EXPECT_EQ(shoot[4], 4);
    // The last gun's record takes bytes 48 to 55: an event count of 1, then the delay 7, 0x84 and
    // button 4.
    EXPECT_EQ(std::vector<uint8_t>(shoot.begin() + 48, shoot.begin() + 56),
              (std::vector<uint8_t>{1, 0, 0, 0, 7, 0, 0x84, 4}));
}

TEST_F(MouseDevice, StatusGoesToThePowerPanelWithTheLinkOfTheChannel) {
    Open();
    rig.mouse->SetBattery(57, 1);
    ASSERT_EQ(d->PollDeviceStatus(), kDone);
    // A status poll sends one six-value state: the battery value 57, then 1, and at index 3 the
    // link, 0 for wired. It also shows the panel.
    ASSERT_EQ(rig.power.states.size(), 1u);
    EXPECT_EQ(rig.power.states[0].size(), 6u);
    EXPECT_EQ(rig.power.states[0][0], 57);
    EXPECT_EQ(rig.power.states[0][1], 1);
    EXPECT_EQ(rig.power.states[0][3], 0);  // wired
    EXPECT_EQ(rig.power.shown, 1);
    d->SetStatusPollingSuspended(1);
    // While polling is suspended the poll returns kNothingDone and the panel gets no new state.
    EXPECT_EQ(d->PollDeviceStatus(), kNothingDone);
    EXPECT_EQ(rig.power.states.size(), 1u);
    // The power panel control fits the interface through the adapter.
    panels::CMpDevicePowerUI panel;
    PowerPanelAdapter<panels::CMpDevicePowerUI> adapter(&panel);
    d->SetPowerPanel(&adapter);
    d->SetStatusPollingSuspended(0);
    EXPECT_EQ(d->PollDeviceStatus(), kDone);
}

TEST(MouseDeviceWireless, LinkAndStatusFollowTheMouseBehindTheReceiver) {
    devtest::MouseRig rig(true);
    ASSERT_TRUE(rig.device);
    ASSERT_TRUE(rig.Connect(devtest::kMouseReceiver));
    EXPECT_TRUE(rig.device->Channel().IsWireless());
    EXPECT_EQ(rig.device->IsLinkAlive(), 1);
    ASSERT_EQ(rig.device->PollDeviceStatus(), kDone);
    // Over the receiver, the link value at index 3 is 1.
    EXPECT_EQ(rig.power.states.back()[3], 1);
    rig.mouse->SetPoweredOn(false);
    // Once the mouse is off, every read and write returns kNothingDone without sending anything.
    // DownloadMacros returns kTransferFailed even for an empty list.
    EXPECT_EQ(rig.device->IsLinkAlive(), 0);
    EXPECT_EQ(rig.device->OnDeviceOpened(), kNothingDone);  // nothing read, nothing sent
    EXPECT_EQ(rig.device->WriteDeviceSettings(0, 0, 1, 1, 1), kNothingDone);
    EXPECT_EQ(rig.device->ReadDeviceSettings(), kNothingDone);
    EXPECT_EQ(rig.device->DownloadMacros({}), kTransferFailed);
    rig.mouse->SetPoweredOn(true);
    EXPECT_EQ(rig.device->OnDeviceOpened(), kDone);
    // After the mouse powers on again, the connection read succeeds and the channel uses chunks of
    // 24.
    EXPECT_EQ(rig.device->Channel().ChunkSize(), 24);
}

TEST_F(MouseDevice, DpiStageRules) {
    Open();
    // Only stage 2 left enabled: it cannot be disabled, nor can the stage
    // in use.
    d->SelectDpiStage(2);
    for (int s : {0, 1, 3, 4})
        d->SetDpiStageEnabled(s, false);
    EXPECT_FALSE(d->IsDpiStageEnabled(0));
    EXPECT_FALSE(rig.host->Find("DPI_layout_0")->IsEnabled());
    EXPECT_FALSE(rig.host->Find("DPI_enable_check_2")->IsEnabled());
    EXPECT_TRUE(rig.host->Find("DPI_enable_check_0")->IsEnabled());
    d->SetDpiStageEnabled(2, false);
    EXPECT_TRUE(d->IsDpiStageEnabled(2));
    EXPECT_TRUE(Option("DPI_enable_check_2")->IsSelected());
    // Enabling another stage makes stage 2 still not clickable (in use),
    // stage 1 clickable.
    d->SetDpiStageEnabled(1, true);
    EXPECT_TRUE(rig.host->Find("DPI_enable_check_1")->IsEnabled());
    EXPECT_FALSE(rig.host->Find("DPI_enable_check_2")->IsEnabled());
    d->SetDpiStageEnabled(2, false);
    EXPECT_TRUE(d->IsDpiStageEnabled(2));
    // A disabled stage cannot become the one in use.
    d->SelectDpiStage(4);
    EXPECT_EQ(d->GetCurrentDpiStage(), 2);
    EXPECT_TRUE(Option("DPI_select_check_2")->IsSelected());
    EXPECT_FALSE(Option("DPI_select_check_4")->IsSelected());

    // Typed values are clamped to the sensor's range.
    auto* edit = rig.host->Find<ui::CEditUI>("DPI_edit_1");
    struct Case {
        const char* text;
        int index;
        const char* shown;
    } cases[] = {{"99999", 148, "25000"}, {"10", 0, "200"}, {"", 0, "200"}, {"5300", 49, "5200"}};
    for (const Case& c : cases) {
        edit->SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(d->StoreDpiEditText(1), c.index) << c.text;
        EXPECT_EQ(edit->GetText(), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(d->GetDpiStages()[1].StageDPIX, c.index) << c.text;
    }
    // The stage list never grows past five.
    d->SetDpiStages(std::vector<profiles::DpiStage>(7));
    EXPECT_EQ(d->GetDpiStages().size(), 5u);
    EXPECT_EQ(d->StoreDpiIndex(5, 3), -1);
    EXPECT_EQ(d->GetDpiStages().size(), 5u);
}

TEST_F(MouseDevice, PointerOptionsOptionPagesAndLogoTip) {
    Open();
    MousePointerSettings p;
    p.pointerSpeed = 7;
    p.doubleClickTime = 600;
    p.pointerPrecision = 1;
    p.scrollPage = 0;
    p.wheelLines = 42;
    // A report rate of 9 is out of range, so the page selects option 0.
    p.reportRate = 9;  // out of range: option 0
    d->SetSystemWords(p.ToWords());
    d->RefreshPage();
    EXPECT_EQ(d->GetPointerSpeed(), 7);
    EXPECT_EQ(d->GetDoubleClickTime(), 600);
    EXPECT_EQ(d->GetDoubleClickMaximum(), 900);
    EXPECT_TRUE(d->GetPointerPrecision());
    EXPECT_EQ(d->GetScrollSpeed(), 42);
    EXPECT_TRUE(Option("polling_rate_option_0")->IsSelected());
    d->SetScrollOptions(true, 3);
    EXPECT_TRUE(d->GetScrollsPage());
    EXPECT_EQ(d->GetScrollSpeed(), 3);
    // Changing the scroll options also saves them to the profile file under the key
    // WheelScorlllinse.
    EXPECT_EQ(rig.ProfileSection()["SystemStages"]["WheelScorlllinse"].asInt(), 3);  // saved
    auto* settings = rig.host->Find<ui::CTabLayoutUI>("mouse_device_seting_layout");
    d->ShowOptionPage(1);
    EXPECT_EQ(settings->GetCurSel(), 1);
    EXPECT_TRUE(Option("mouse_device_seting_option_1")->IsSelected());
    // A page number out of range shows tab 0.
    d->ShowOptionPage(7);
    EXPECT_EQ(settings->GetCurSel(), 0);
    d->ShowFunctionTab(kTabSystem);
    EXPECT_FALSE(rig.host->Find("device_tishi_info")->IsVisible());
    EXPECT_TRUE(d->GetLogoToolTip().startsWith("Logo\n"));
    EXPECT_EQ(rig.host->Find("logo_button")->GetToolTip(), d->GetLogoToolTip());
}

TEST_F(MouseDevice, SelectedAndChangedKeysAreMarked) {
    Open();
    KeyTable keys = d->GetKeyAssignments();
    keys[5].current = {0x10, 0x01, 0x00};
    d->Profile().SetKeyAssignments(keys);
    ASSERT_EQ(d->SaveProfile(), 1);
    ASSERT_EQ(d->LoadProfile(), 1);
    auto* k5 = rig.host->Find<controls::CDeviceKeyButtonUI>("key_5");
    auto* k2 = rig.host->Find<controls::CDeviceKeyButtonUI>("key_2");
    // Only the key whose action was changed shows the set image.
    EXPECT_TRUE(k5->IsAssigned());
    EXPECT_FALSE(k5->IsKeySetImageHidden());
    EXPECT_FALSE(k2->IsAssigned());
    EXPECT_TRUE(k2->IsKeySetImageHidden());
    d->SelectKey(2);
    EXPECT_EQ(d->GetSelectedKey(), 2);
    // Only the selected key shows the unset image; selecting key 5 moves that image from key 2 to
    // key 5.
    EXPECT_FALSE(k2->IsKeyUnsetImageHidden());
    EXPECT_TRUE(k5->IsKeyUnsetImageHidden());
    d->SelectKey(5);
    EXPECT_TRUE(k2->IsKeyUnsetImageHidden());
    EXPECT_FALSE(k5->IsKeyUnsetImageHidden());
}

TEST(MouseDeviceOffline, StagesAreKeptBeforeTheScaleIsKnownAndShownOnceItIs) {
    devtest::MouseRig rig;
    ASSERT_TRUE(rig.device);
    CVelmoraMouseDevice& d = *rig.device;
    // Never connected: the index is stored as given, a typed DPI cannot be
    // converted and nothing is stored for it.
    ASSERT_EQ(d.LoadProfile(), 1);
    // With no DPI scale yet, an index is stored as given, its edit stays empty, and typed text
    // cannot be converted, so it returns -1 and stores nothing.
    EXPECT_FALSE(d.HasDpiScale());
    EXPECT_EQ(d.StoreDpiIndex(1, 60), 60);
    EXPECT_EQ(d.GetDpiStages()[1].StageDPIX, 60);
    EXPECT_EQ(rig.host->Find<ui::CEditUI>("DPI_edit_1")->GetText(), "");
    rig.host->Find<ui::CEditUI>("DPI_edit_1")->SetText("800");
    EXPECT_EQ(d.StoreDpiEditText(1), -1);
    EXPECT_EQ(d.GetDpiStages()[1].StageDPIX, 60);
    ASSERT_EQ(d.SaveProfile(), 1);

    // After one connection a new page shows DPI values with the mouse away.
    ASSERT_TRUE(rig.Connect());
    ASSERT_EQ(d.OnDeviceOpened(), kDone);
    d.CloseConnection();
    devtest::Callback callback;
    // A second page and device over the same user folder is built after the first has connected
    // once and then closed.
    uitest::Host host(devtest::MousePageXml(), QSize(400, 600), 96, &callback);
    auto* later = dynamic_cast<CVelmoraMouseDevice*>(host.root);
    ASSERT_TRUE(later);
    devtest::ConfigureMouse(*later, rig.folder.name);
    ASSERT_EQ(later->LoadProfile(), 1);
    later->RefreshPage();
    EXPECT_TRUE(later->HasDpiScale());
    EXPECT_FALSE(later->HasInformation());
    // The new device has a DPI scale but no information block, and shows index 60 as 7400 with a
    // range of 148.
    EXPECT_EQ(host.Find<ui::CEditUI>("DPI_edit_1")->GetText(), "7400");
    EXPECT_EQ(host.Find<ui::CSliderUI>("DPI_slider_1")->GetMaxValue(), 148);
}

TEST_F(MouseDevice, AUserPresetPlaysTheStepsOfTheMousesOwnList) {
    // User presets are kept per preset set; the mouse's is set 1, and its
    // first user preset is effect index 12.
    WriteUserFile("brixel_light.config", R"({"LightInfo": [
        [{"LightName": "Keyboard's", "Guid": "other"}],
        [{"LightName": "Mine", "Guid": "mine"}], [], []]})");
    WriteUserFile("mine.light", R"({"LEDEffectList": [{"LEDREGMode": 1, "LEDBrightness": 4,
        "LEDSpeed": 0, "LEDDirection": 0, "LEDMultiColor": 0, "red": 200, "green": 0,
        "blue": 0, "Time": 1000, "Cyle": 1}]})");
    WriteUserFile("other.light", R"({"LEDEffectList": [{"LEDREGMode": 1, "LEDBrightness": 4,
        "red": 0, "green": 0, "blue": 200, "Time": 1000}]})");
    ASSERT_EQ(d->LoadProfile(), 1);
    LightWords w = d->GetLightParams();
    w[0] = (w[0] & ~0xFFu) | 12;
    d->SetLightParams(w);
    ASSERT_EQ(d->LoadLightState(), 1);
    // A single render tick is enough for LED 0 to show the red 200, 0, 0 of "Mine" rather than the
    // blue of set 0.
    d->Engine().RenderTick();
    EXPECT_EQ(light::LightColour(d->GetLightColor(0)), (light::Rgb{200, 0, 0}));
    d->RefreshPage();
    EXPECT_TRUE(d->GetLogoToolTip().endsWith("Mine"));
}
