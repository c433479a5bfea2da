// The keyboard device against the virtual keyboard on its cable and behind
// its receiver: connection read and maps, the settings block, checked values,
// the firmware question, the key map after a remap, input usages, custom
// colours, streaming, the preview, key layers, macros and the system options.
#include "KeyboardTestSupport.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/light/LightFrame.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <QFile>
#include <future>

using namespace devices;
using namespace devices::keyboard;

namespace {

class KeyboardDevice : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.device);
        d = rig.device;
    }
    void Open() {
        ASSERT_TRUE(rig.Connect());
        ASSERT_EQ(d->OnDeviceOpened(), kDone);
        rig.trace.Clear();
    }
    void Reconnect() {
        d->CloseConnection();
        ASSERT_TRUE(rig.Connect());
        ASSERT_EQ(d->OnDeviceOpened(), kDone);
    }
    int Write() { return d->WriteDeviceSettings(0, 0, 1, 1920, 1080); }
    std::vector<uint8_t> SlotBytes(int slot, int key) const {
        const auto all = rig.Region("colors");
        const std::size_t at = std::size_t(slot) * 384 + 3 * std::size_t(rig.Led(key));
        return {all[at], all[at + 1], all[at + 2]};
    }
    std::vector<uint8_t> FrameBytes(int key) const {
        const auto all = rig.Region("frame");
        const std::size_t at = 3 * std::size_t(rig.Led(key));
        return {all[at], all[at + 1], all[at + 2]};
    }
    QByteArray ProfileFile() const {
        QFile f(d->GetProfilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    ui::COptionUI* Option(const QString& name) { return rig.host->Find<ui::COptionUI>(name); }

    kbtest::KeyboardRig rig{GetParam()};
    CVelmoraKeyboardDevice* d = nullptr;
};

// Present UI keys with a key on the virtual keyboard.
std::vector<int> PresentKeys() {
    std::vector<int> keys;
    for (int k = 0; k < kUiKeyCount; ++k)
        if (kbtest::KeyboardRig::Position(k) >= 0)
            keys.push_back(k);
    return keys;
}

}  // namespace

// --- Connection -------------------------------------------------------------------

TEST_P(KeyboardDevice, ConnectionReadsTablesMapsProfileAndSettings) {
    Open();
    EXPECT_TRUE(d->IsKeyTableCurrent());
    EXPECT_EQ(d->GetInformation().KeyCount(), 122);
    const auto maps = d->Maps();
    for (int k : PresentKeys()) {
        ASSERT_EQ(maps->keyPosition[std::size_t(k)], rig.Position(k)) << k;
        ASSERT_EQ(maps->ledPosition[std::size_t(k)], rig.Led(k)) << k;
    }
    for (int k : {18, 19, 20, 104, 126, 169}) {
        EXPECT_EQ(maps->keyPosition[std::size_t(k)], kNoPosition);
        EXPECT_EQ(maps->ledPosition[std::size_t(k)], kNoPosition);
        EXPECT_FALSE(d->GetKeyButton(k) && d->GetKeyButton(k)->IsEnabled());
    }
    EXPECT_TRUE(QFile::exists(rig.folder.Path() + kKeyMapFileName));
    // The keyboard's active block reached the settings copy and the profile.
    EXPECT_EQ(std::vector<uint8_t>(d->GetSettingsCopy().begin(), d->GetSettingsCopy().end()),
              rig.Settings(0));
    const Json::Value light = rig.ProfileSection()["LightInfo"];
    EXPECT_EQ(light["SelectItem"].asInt(), 1);
    EXPECT_EQ(light["Speed"].asInt(), 2);  // 4 - byte 3
    EXPECT_EQ(light["Light"].asInt(), 4);
    // The system tab shows the profile's words.
    EXPECT_TRUE(Option("polling_rate_option_3")->IsSelected());
    EXPECT_TRUE(Option("repeat_delay_check_1")->IsSelected());
    EXPECT_EQ(d->GetRepeatRate(), 20);
    EXPECT_TRUE(d->IsLightThreadRunning());
    EXPECT_EQ(d->IsLinkAlive(), 1);
    ASSERT_EQ(d->PollDeviceStatus(), kDone);
    ASSERT_EQ(rig.power.states.size(), 1u);
    EXPECT_EQ(rig.power.states[0][0], 70);
    EXPECT_EQ(rig.power.states[0][3], GetParam() ? 1 : 0);
}

// --- Settings block ----------------------------------------------------------------

TEST_P(KeyboardDevice, SettingsBlockIsWrittenAsTabledAndKeepsUnknownBytes) {
    // Bytes the program does not know must come back as the keyboard had them.
    std::vector<uint8_t> unknown(48, 0);
    for (std::size_t i : {9, 10, 11, 12, 13, 14, 15, 17, 23, 24, 26, 30, 47})
        unknown[i] = uint8_t(0x80 + i);
    for (std::size_t i = 0; i < 48; ++i)
        ASSERT_TRUE(!unknown[i] || rig.SetSettings(0, i, {unknown[i]}));
    ASSERT_TRUE(rig.SetSettings(0, 16, {0x44}));
    Open();
    LightWords w = d->GetLightParams();
    w[0] = 5 | 3u << 8 | 1u << 16 | 1u << 24;  // breathing, brightness 3, speed 1, direction 1
    w[1] = 0 | 0x11u << 8 | 0x22u << 16 | 0x33u << 24;
    w[2] = 2u << 24;  // zone mode 2
    w[3] = 2;         // custom slot 2
    d->SetLightParams(w);
    d->SetSystemWords({30 | 2u << 16, 1 | 2u << 16, 1 | 1u << 16});
    ASSERT_EQ(d->SaveProfile(), 1);
    ASSERT_EQ(Write(), kDone);

    const std::vector<uint8_t> b = rig.Settings(0);
    const std::vector<uint8_t> known = {0, 5, 3, 3, 1, 0, 0x11, 0x22, 0x33};
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 9), known);
    EXPECT_EQ(b[16], 0);  // written as 0
    EXPECT_EQ(b[18], 2);  // zone mode
    EXPECT_EQ(b[19], 1);  // "wflag": word 3 low byte
    EXPECT_EQ(b[20], 1);  // rollover: word 2 low byte
    EXPECT_EQ(b[21], 1);  // Win lock: word 3 byte 2
    EXPECT_EQ(b[22], 2);  // report rate: word 2 byte 2
    EXPECT_EQ(b[25], 2);  // custom slot
    for (std::size_t i = 0; i < 48; ++i)
        EXPECT_TRUE(!unknown[i] || b[i] == unknown[i]) << "byte " << i;
    // The repeat rate and delay live in the profile only.
    const Json::Value system = rig.ProfileSection()["SystemStages"];
    EXPECT_EQ(system["Repeat"].asInt(), 30);
    EXPECT_EQ(system["RepeatDelay"].asInt(), 2);
    EXPECT_EQ(system["WinFlag"].asInt(), 1);
}

TEST_P(KeyboardDevice, StreamedEffectsAreWrittenAs0xFEAndAReadOf0xFEKeepsTheEffect) {
    Open();
    for (int effect : {29, 30}) {
        rig.SetLight(effect);
        ASSERT_EQ(Write(), kDone);
        EXPECT_EQ(rig.Settings(0)[1], 0xFE) << effect;
    }
    rig.SetLight(28);  // an effect index past the built-in ones writes entry 0
    LightWords w = d->GetLightParams();
    w[0] = (w[0] & ~0xFFu) | 40;
    d->SetLightParams(w);
    ASSERT_EQ(Write(), kDone);
    EXPECT_EQ(rig.Settings(0)[1], 0);

    rig.SetLight(30);
    ASSERT_TRUE(rig.SetSettings(0, 1, {0xFE, 2}));
    ASSERT_EQ(d->ReadDeviceSettings(), kDone);
    EXPECT_EQ(d->GetLightState().effect, 30);
    EXPECT_EQ(d->GetLightState().brightness, 2);
    EXPECT_EQ(rig.Engine().GetLightState().effect, 30);
}

TEST_P(KeyboardDevice, OutOfRangeValuesFailTheWholeRead) {
    Open();
    const QByteArray profileBefore = ProfileFile();
    const SettingsBytes copyBefore = d->GetSettingsCopy();
    struct Case {
        std::size_t at;
        uint8_t value;
    };
    const Case cases[] = {{0, 16}, {1, 99}, {2, 5}, {3, 5}, {3, 255}, {22, 4}, {25, 4}, {25, 200}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> good = rig.Settings(0);
        ASSERT_TRUE(rig.SetSettings(0, c.at, {c.value}));
        EXPECT_EQ(d->ReadDeviceSettings(), kBadDeviceValue) << "byte " << c.at;
        ASSERT_TRUE(rig.SetSettings(0, 0, good));
    }
    EXPECT_EQ(ProfileFile(), profileBefore);
    EXPECT_EQ(d->GetSettingsCopy(), copyBefore);
    // A key count of none, or more than the block length can hold, fails
    // the connection read.
    for (uint8_t keyCount : {uint8_t(0), uint8_t(171)}) {
        rig.keyboard->SetRegionBytes("info", 5, {keyCount});
        d->CloseConnection();
        ASSERT_TRUE(rig.Connect());
        EXPECT_EQ(d->OnDeviceOpened(), kBadDeviceValue) << int(keyCount);
        EXPECT_FALSE(d->IsKeyTableCurrent()) << int(keyCount);
    }
}

TEST_P(KeyboardDevice, NothingIsWrittenFromABlockNotReadOnThisConnection) {
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(Write(), kNothingDone);
    const auto none = rig.trace.Ids();
    EXPECT_EQ(std::count(none.begin(), none.end(), 0x06), 0);
    ASSERT_EQ(d->OnDeviceOpened(), kDone);
    ASSERT_EQ(Write(), kDone);
    // A new connection must read again first.
    d->CloseConnection();
    ASSERT_TRUE(rig.Connect());
    rig.trace.Clear();
    EXPECT_EQ(Write(), kNothingDone);
    const auto ids = rig.trace.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x06), 0);
    ASSERT_EQ(d->ReadDeviceSettings(), kDone);
    EXPECT_EQ(Write(), kDone);
    // A failing write returns the command's code and still ends the access:
    // block 5 lies past the keyboard's settings memory.
    rig.trace.Clear();
    EXPECT_EQ(d->WriteDeviceSettings(5, 0, 1, 0, 0), hid::kResultStatusFF);
    const auto failed = rig.trace.Ids();
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(std::count(failed.begin(), failed.end(), 0x01),
              std::count(failed.begin(), failed.end(), 0x02));
    EXPECT_EQ(failed.back(), 0x02);
}

// --- Firmware question --------------------------------------------------------------

TEST_P(KeyboardDevice, OutdatedWiredFirmwareAsksOncePerConnectionAfterTheAccess) {
    rig.keyboard->SetFirmwareVersion(0x0104);
    std::vector<uint8_t> idsWhenAsked;
    rig.mainWindow.SetHandler([&](uint32_t message, platform::WParam w, platform::LParam l) {
        rig.messages.push_back({message, uint32_t(w), uint32_t(l)});
        idsWhenAsked = rig.trace.Ids();
        return platform::LResult(0);
    });
    ASSERT_TRUE(rig.Connect());
    ASSERT_EQ(d->OnDeviceOpened(), kDone);
    // Posted, not sent: nothing runs inside the connection's reads.
    EXPECT_TRUE(rig.messages.empty());
    kbtest::SpinUntil([&] { return !rig.messages.empty(); }, 500);
    if (!GetParam()) {
        // Asked once every access of the connection had ended.
        ASSERT_FALSE(idsWhenAsked.empty());
        EXPECT_EQ(std::count(idsWhenAsked.begin(), idsWhenAsked.end(), 0x01),
                  std::count(idsWhenAsked.begin(), idsWhenAsked.end(), 0x02));
        EXPECT_GE(std::count(idsWhenAsked.begin(), idsWhenAsked.end(), 0x1B), 1);
    }
    d->OnDeviceOpened();  // the same connection again: not asked again
    kbtest::SpinUntil([] { return false; }, 100);
    if (GetParam()) {
        EXPECT_TRUE(rig.messages.empty());  // the receiver is another product
        return;
    }
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].id, kMessageFirmwareOutdated);
    EXPECT_EQ(rig.messages[0].wParam, 0x50C2u);
    EXPECT_EQ(rig.messages[0].lParam, 0x0104u);
    Reconnect();
    kbtest::SpinUntil([&] { return rig.messages.size() > 1; }, 500);
    EXPECT_EQ(rig.messages.size(), 2u);
    // Version 0x0105 is current.
    rig.keyboard->SetFirmwareVersion(0x0105);
    Reconnect();
    kbtest::SpinUntil([] { return false; }, 100);
    EXPECT_EQ(rig.messages.size(), 2u);
}

// --- Key map after a remap ------------------------------------------------------------

TEST_P(KeyboardDevice, KeysAndLightsKeepTheirPositionsAfterCapsLockBecomesA) {
    constexpr int kCapsLock = 63, kA = 64;
    Open();
    const auto before = d->Maps();
    KeyTable keys = d->GetKeyAssignments();
    keys[kCapsLock].current = {0x20, 0x00, 0x04};
    d->Profile().SetKeyAssignments(keys);
    ASSERT_EQ(d->SaveProfile(), 1);
    ASSERT_EQ(d->LoadProfile(), 1);
    ASSERT_EQ(d->DownloadCurrentKeys(0), kDone);
    const auto table = rig.Region("keys");
    const std::size_t caps = 3 * std::size_t(rig.Position(kCapsLock));
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + long(caps), table.begin() + long(caps) + 3),
              (std::vector<uint8_t>{0x20, 0x00, 0x04}));

    Reconnect();
    const auto after = d->Maps();
    EXPECT_NE(after.get(), before.get());  // replaced whole
    EXPECT_EQ(after->keyPosition, before->keyPosition);
    EXPECT_EQ(after->ledPosition, before->ledPosition);
    EXPECT_EQ(before->keyPosition[kA], rig.Position(kA));  // the old maps stay as they were
    // A press of the real A lights A, not Caps Lock.
    rig.SetLight(7);
    d->OnKeyEvent(rig.Position(kA), 1);
    EXPECT_EQ(rig.Engine().KeyLevel(kA), 255);
    EXPECT_EQ(rig.Engine().KeyLevel(kCapsLock), 0);
    // Without the stored map the first match would take Caps Lock for A.
    QFile::remove(rig.folder.Path() + kKeyMapFileName);
    Reconnect();
    EXPECT_EQ(d->Maps()->keyPosition[kA], rig.Position(kCapsLock));
}

// --- Input usages ------------------------------------------------------------------------

TEST_P(KeyboardDevice, UsagesOfBothKindsFollowTheMendedRules) {
    Open();
    ASSERT_EQ(d->AttachInputInterface(rig.InputPath(), rig.InputKind()), 1);
    rig.SetLight(7);  // reactive: dark until a key is pressed
    const int key = d->Maps()->KeyAtPosition(0x12);
    ASSERT_GE(key, 0);
    rig.keyboard->PressKey(0x12);
    ASSERT_TRUE(kbtest::SpinUntil([&] { return rig.Engine().KeyLevel(key) > 0; }));
    // Positions no mapped key has trigger nothing (0xFF included).
    rig.SetLight(5);
    rig.SetLight(7);  // a change of effect clears the levels
    const uint64_t seen = d->InputUsageCount();
    for (uint8_t position : {uint8_t(0xFF), uint8_t(0x7F)})
        rig.keyboard->PressKey(position);
    ASSERT_TRUE(kbtest::SpinUntil([&] { return d->InputUsageCount() >= seen + 2; }));
    kbtest::SpinUntil([] { return false; }, 50);
    for (int k = 0; k < 170; ++k)
        ASSERT_EQ(rig.Engine().KeyLevel(k), 0) << k;

    // 0x0403 is no profile number on either kind.
    const uint64_t n = d->InputUsageCount();
    rig.keyboard->SendUsage(0x0403);
    ASSERT_TRUE(kbtest::SpinUntil([&] { return d->InputUsageCount() > n; }));
    kbtest::SpinUntil([] { return false; }, 100);
    EXPECT_EQ(d->GetSettingsCopy()[0], 0);

    // 0x1023: profile 3 and a fresh page; 0x1123 also keeps the value 2.
    d->SetSystemWords({77, 0, 0});
    rig.keyboard->SendUsage(0x1123);
    ASSERT_TRUE(kbtest::SpinUntil([&] { return d->GetSettingsCopy()[0] == 3; }));
    EXPECT_EQ(d->GetSettingsCopy()[17], 2);
    EXPECT_EQ(d->GetRepeatRate(), 77);
}

TEST_P(KeyboardDevice, AProfileChosenOnTheKeyboardReloadsProfileAndPage) {
    Open();
    ASSERT_EQ(d->AttachInputInterface(rig.InputPath(), rig.InputKind()), 1);
    Json::Value doc = profiles::readjsonFile(d->GetProfilePath());
    doc["Device"][0]["SystemStages"]["Repeat"] = 55;
    ASSERT_EQ(profiles::WriteJsonFile(d->GetProfilePath(), doc), 0);
    rig.keyboard->SendUsage(0x0402);
    ASSERT_TRUE(kbtest::SpinUntil([&] { return d->GetRepeatRate() == 55; }));
    EXPECT_EQ(d->GetSystemWords().word1 & 0xFFFF, 55u);
}

// --- Custom colours -------------------------------------------------------------------------

TEST_P(KeyboardDevice, PaintedKeysReachTheSlotAtTheirLedsAndTheProfileFile) {
    Open();
    rig.SetLight(19, 4, 2, 10, 20, 30, 1);
    ASSERT_EQ(d->SetKeyColor(22), kDone);
    ASSERT_TRUE(d->WaitLightWrites(std::chrono::seconds(5)));
    EXPECT_EQ(SlotBytes(1, 22), (std::vector<uint8_t>{10, 20, 30}));
    // Kept in the file, not only in memory.
    const Json::Value saved = rig.ProfileSection()["CustomLightMode"]["LightColorInfo"][1][22];
    EXPECT_EQ(saved["Red"].asInt(), 10);
    EXPECT_EQ(saved["Blue"].asInt(), 30);

    // A drag selection paints its keys with one write.
    const uint64_t writes = d->LightWriter().SlotWrites();
    ASSERT_EQ(d->SetKeyColors({23, 24, 25}), kDone);
    ASSERT_TRUE(d->WaitLightWrites(std::chrono::seconds(5)));
    EXPECT_EQ(d->LightWriter().SlotWrites(), writes + 1);
    EXPECT_EQ(SlotBytes(1, 25), (std::vector<uint8_t>{10, 20, 30}));
    // Off, then bright: every key's LED in the slot.
    d->FillFixedColor(0);
    ASSERT_TRUE(d->WaitLightWrites(std::chrono::seconds(5)));
    EXPECT_EQ(SlotBytes(1, 22), (std::vector<uint8_t>{0, 0, 0}));
    d->FillFixedColor(1);
    ASSERT_TRUE(d->WaitLightWrites(std::chrono::seconds(5)));
    for (int k : PresentKeys())
        ASSERT_EQ(SlotBytes(1, k), (std::vector<uint8_t>{10, 20, 30})) << k;
    // Another slot: its own colours (none yet) are shown and written.
    ASSERT_EQ(d->SelectCustomSlot(2), kDone);
    ASSERT_EQ(d->LoadCustomColors(), kDone);
    ASSERT_TRUE(d->WaitLightWrites(std::chrono::seconds(5)));
    EXPECT_EQ(SlotBytes(2, 22), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(light::LightColour(d->GetLightColor(22)), (light::Rgb{0, 0, 0}));
    EXPECT_EQ(rig.ProfileSection()["CustomLightMode"]["CustomLightModeGroupIndex"].asInt(), 2);
    EXPECT_EQ(d->SelectCustomSlot(kCustomColorSlots), kNothingDone);
    // The light data never left from the UI thread.
    EXPECT_EQ(rig.trace.CountFrom(0x0B, std::this_thread::get_id()), 0);
    // Outside the custom mode a click paints nothing.
    rig.SetLight(6);
    EXPECT_EQ(d->SetKeyColor(22), kNothingDone);
}

TEST_P(KeyboardDevice, ColoursReadFromTheKeyboardFillFrameAndProfile) {
    Open();
    rig.SetLight(19, 4, 2, 0, 0, 0, 1);
    auto colors = rig.Region("colors");
    colors[384 + 3 * std::size_t(rig.Led(64))] = 1;
    colors[384 + 3 * std::size_t(rig.Led(64)) + 1] = 2;
    colors[384 + 3 * std::size_t(rig.Led(64)) + 2] = 3;
    ASSERT_TRUE(rig.keyboard->SetRegionBytes("colors", 0, colors));
    ASSERT_EQ(d->ReadCustomColors(), kDone);
    EXPECT_EQ(light::LightColour(d->GetLightColor(64)), (light::Rgb{1, 2, 3}));
    EXPECT_EQ(rig.ProfileSection()["CustomLightMode"]["LightColorInfo"][1][64]["Green"].asInt(), 2);
    // A settings read in effect 19 takes them from the keyboard as well.
    colors[384 + 3 * std::size_t(rig.Led(64))] = 9;
    ASSERT_TRUE(rig.keyboard->SetRegionBytes("colors", 0, colors));
    ASSERT_TRUE(rig.SetSettings(0, 1, {19}));
    ASSERT_TRUE(rig.SetSettings(0, 25, {1}));
    ASSERT_EQ(d->ReadDeviceSettings(), kDone);
    EXPECT_EQ(light::LightColour(d->GetLightColor(64)).r, 9);
}

TEST_P(KeyboardDevice, ColoursAfterAResetAreWrittenUnscaledInAnyEffect) {
    Open();
    rig.SetLight(19, 4, 2, 200, 100, 50, 0);
    ASSERT_EQ(d->SetKeyColor(30), kDone);
    ASSERT_TRUE(d->WaitLightWrites(std::chrono::seconds(5)));
    ASSERT_TRUE(rig.keyboard->SetRegionBytes("colors", 0, std::vector<uint8_t>(384, 0)));
    // Breathing at brightness 1: the keys show dim, changing levels.
    rig.SetLight(5, 1);
    ASSERT_EQ(d->WriteScaledCustomColors(), kDone);
    ASSERT_TRUE(d->WaitLightWrites(std::chrono::seconds(5)));
    EXPECT_EQ(SlotBytes(0, 30), (std::vector<uint8_t>{200, 100, 50}));
}

// --- Streaming
// ------------------------------------------------------------------------------------

TEST_P(KeyboardDevice, StreamedFramesComeFromTheFrameOnTheWriterThread) {
    Open();
    const int32_t peaks[6] = {200, 100, 40, 0, 0, 0};
    d->SetAudioPeaks(peaks, 6);
    rig.SetLight(30, 4);       // external colour at full brightness
    rig.host->widget->hide();  // the page is not seen; the stream goes on
    const std::vector<uint8_t> expected = {200 * 255 / 256, 100 * 255 / 256, 40 * 255 / 256};
    ASSERT_TRUE(kbtest::SpinUntil([&] {
        d->OnLightTimer();
        return FrameBytes(64) == expected;
    })) << int(FrameBytes(64)[0]);
    EXPECT_EQ(FrameBytes(0), expected);
    EXPECT_EQ(rig.trace.CountFrom(0x12, std::this_thread::get_id()), 0);

    // The keyboard goes away without the channel noticing: the light timer
    // keeps returning at once and the writer backs off on its own.
    rig.keyboard->Unplug();
    const uint64_t failed = d->LightWriter().FramesFailed();
    ASSERT_TRUE(kbtest::SpinUntil([&] {
        d->OnLightTimer();
        return d->LightWriter().FramesFailed() > failed;
    }));
    EXPECT_GE(d->LightWriter().BackOffs(), 1u);
    EXPECT_EQ(rig.trace.CountFrom(0x12, std::this_thread::get_id()), 0);
}

TEST_P(KeyboardDevice, AHeldFrameExchangeDoesNotStopRendersButACommandDoes) {
    Open();
    rig.SetLight(30, 4, 4);
    rig.keyboard->SetAnswerDelay(std::chrono::milliseconds(150));
    ASSERT_TRUE(kbtest::SpinUntil([&] {
        d->OnLightTimer();
        return d->LightWriter().IsSendingFrame();
    }));
    const uint64_t during = d->LightRenderCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(d->LightWriter().IsSendingFrame());
    EXPECT_GT(d->LightRenderCount(), during);

    // An exchange of another kind holds the renders.
    rig.SetLight(6, 4, 4);  // no more frames
    ASSERT_TRUE(d->WaitLightWrites(std::chrono::seconds(10)));
    auto read = std::async(std::launch::async, [&] {
        uint8_t info[34];
        return hid::ReadDeviceInfo(d->Channel(), info);
    });
    ASSERT_TRUE(kbtest::SpinUntil([&] { return d->Channel().IsBusy(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t held = d->LightRenderCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const bool stillBusy = d->Channel().IsBusy();
    EXPECT_TRUE(!stillBusy || d->LightRenderCount() == held);
    EXPECT_EQ(read.get(), kDone);
}

// --- Preview
// --------------------------------------------------------------------------------------

TEST_P(KeyboardDevice, ThePageIsTouchedOnlyAfterANewFrame) {
    Open();
    rig.SetLight(6, 4);
    d->StopThreads();  // no renders from here on
    d->OnLightTimer();
    const uint64_t updates = d->PreviewUpdates();
    d->OnLightTimer();
    d->OnLightTimer();
    EXPECT_EQ(d->PreviewUpdates(), updates);
    d->SetLightColor(22, light::MakeLight(1, 2, 3, 255));
    std::this_thread::sleep_for(CVelmoraKeyboardDevice::kPreviewCopyPeriod);
    d->OnLightTimer();
    EXPECT_EQ(d->PreviewUpdates(), updates + 1);
    // A new frame on every tick is copied no more often than the window
    // paints.
    {
        const uint64_t before = d->PreviewUpdates();
        QElapsedTimer t;
        t.start();
        for (int i = 0; t.elapsed() < 200; ++i) {
            d->SetLightColor(21, light::MakeLight(uint8_t(i), 2, 3, 255));
            d->OnLightTimer();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const uint64_t copies = d->PreviewUpdates() - before;
        EXPECT_GE(copies, 1u);
        EXPECT_LE(copies, uint64_t(t.elapsed() / CVelmoraKeyboardDevice::kPreviewCopyPeriod.count() + 1));
    }
    controls::CDeviceKeyButtonUI* key = d->GetLightControl(22);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetLightColour(), light::PreviewColour(light::MakeLight(1, 2, 3, 255)));
    // Off the lighting tab the keys show dark; the Fn key cannot be picked.
    d->ShowFunctionTab(kTabKeys);
    d->OnLightTimer();
    EXPECT_EQ(key->GetLightLevel(), 0);
    EXPECT_FALSE(d->GetKeyButton(kLayerKey)->IsEnabled());
    d->ShowFunctionTab(kTabLighting);
    d->OnLightTimer();
    EXPECT_EQ(key->GetLightLevel(), 255);
    EXPECT_TRUE(d->GetKeyButton(kLayerKey)->IsEnabled());
}

// --- Key layers and macros -----------------------------------------------------------------

TEST_P(KeyboardDevice, SecondLayerWritesAssignmentsAndLockedKeysTakeTheLayer) {
    Open();
    KeyTable layer = d->GetKeyAssignments();
    layer[22].current = {0x20, 0x00, 0x3A};  // "1" gives F1 on the second layer
    d->SetFnKeyAssignments(layer);
    d->SetLayerLockedKeys({23, 24});  // both keep their default
    d->SelectFnKey(24);               // ... but 24 is the selected one
    ASSERT_EQ(d->DownloadCurrentFnKeys(0), kDone);
    const auto fn = rig.Region("fnkeys");
    auto at = [&](int key) {
        const std::size_t p = 3 * std::size_t(rig.Position(key));
        return std::vector<uint8_t>(fn.begin() + long(p), fn.begin() + long(p) + 3);
    };
    EXPECT_EQ(at(22), (std::vector<uint8_t>{0x20, 0x00, 0x3A}));
    EXPECT_EQ(at(23), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(at(24), (std::vector<uint8_t>{0x20, 0x00, 0x20}));  // its own
    EXPECT_EQ(d->GetFnKeyAssignments()[23].current, (profiles::KeyAction{0, 0, 0}));
    EXPECT_EQ(d->DownloadFnKeyAssignments(1, layer), hid::kResultBadProfile);
    // A keyboard that now reports another key count gets no layer of the old
    // length.
    rig.keyboard->SetRegionBytes("info", 5, {121});
    EXPECT_EQ(d->DownloadFnKeyAssignments(0, layer), kBadDeviceValue);
    EXPECT_EQ(d->DownloadCurrentKeys(0), kBadDeviceValue);
}

TEST_P(KeyboardDevice, MacrosOfKeysOnTheKeyboardOnly) {
    Open();
    QFile config(rig.folder.Path() + "macro.config");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"MacroInfo": [{"Guid": "m0", "MacroName": "A"},
                                   {"Guid": "m1", "MacroName": "B"}]})");
    config.close();
    KeyTable keys = d->GetKeyAssignments();
    keys[18].current = {0x70, 0, 0};  // no key at 18: its macro is not collected
    keys[40].current = {0x70, 1, 0};
    d->Profile().SetKeyAssignments(keys);
    ASSERT_EQ(d->SaveProfile(), 1);
    ASSERT_EQ(d->LoadProfile(), 1);
    EXPECT_EQ(d->CollectMacros(), (std::vector<int>{1}));
    ASSERT_EQ(d->DownloadMacros(d->CollectMacros()), 0);
    EXPECT_EQ(rig.Region("macro")[0], 0xAA);
    ASSERT_EQ(d->DownloadCurrentKeys(0), kDone);
    const auto table = rig.Region("keys");
    const std::size_t p = 3 * std::size_t(rig.Position(40));
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + long(p), table.begin() + long(p) + 3),
              (std::vector<uint8_t>{0x70, 0, 0}));  // macro slot 0
}

// --- System options ---------------------------------------------------------------------------

TEST_P(KeyboardDevice, RepeatDelayAndReportRateOptions) {
    Open();
    EXPECT_EQ(d->SetRepeatDelay(3), 3);
    EXPECT_TRUE(d->Page().RepeatDelayLabel().endsWith("1000ms"));
    EXPECT_EQ(d->SetRepeatDelay(5), 0);  // treated as 0
    EXPECT_TRUE(d->Page().RepeatDelayLabel().endsWith("250ms"));
    EXPECT_TRUE(Option("repeat_delay_check_0")->IsSelected());
    d->SetReportRateOption(7);
    EXPECT_EQ(d->GetReportRateOption(), 0);
    d->SetWinLock(1);
    EXPECT_EQ(d->GetWinLock(), 1);
    EXPECT_FALSE(d->Page().RepeatTestTip().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(CableAndReceiver, KeyboardDevice, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Receiver" : "Cable"; });
