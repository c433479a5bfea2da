// The mousepad against the virtual mousepad: its settings block (golden
// bytes), the connection read, writes only after a read, effect ids
// through the supported list, status and the sync request, and the shipped
// page with its 15 lights and lighting panel.
#include "DeviceTestSupport.h"
#include "TestSupport.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/mousepad/MousepadProtocol.h"
#include "devices/mousepad/VelmoraMousePadDevice.h"
#include "panels/LightControlUI.h"

#include <gtest/gtest.h>

using namespace devices;
using namespace devices::mousepad;

namespace {

// Connect opens this path for commands; it differs from kPadInput only in the trailing collection,
// and kPadInput is the one AttachInputInterface takes for the usage reports in the sync test.
const QString kPadCable = "sim:mousepad/cable?vid_320f&pid_1004&mi_01&col04";
const QString kPadInput = "sim:mousepad/cable?vid_320f&pid_1004&mi_01&col03";

// Byte 3 holds the inverse speed (4 - speed), and Encode must give back the exact input, so bytes
// 9..20, which no field interprets, survive a decode and encode unchanged.
TEST(MousepadBlock, GoldenBytes) {
    // Profile 2, effect id 7, brightness 3, 4 - speed = 1, direction 1,
    // colourful, colour 10/20/30, bytes 9..20 kept as they are.
    const SettingsBytes bytes = {2,    7,    3,    1,    1,    1,    10,   20,   30,   0xA1, 0xA2,
                                 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC};
    const MousepadSettingsBlock b = MousepadSettingsBlock::Decode(bytes);
    EXPECT_EQ(b.activeProfile, 2);
    EXPECT_EQ(b.effectId, 7);
    EXPECT_EQ(b.brightness, 3);
    EXPECT_EQ(b.inverseSpeed, 1);
    EXPECT_EQ(b.direction, 1);
    EXPECT_EQ(b.colourful, 1);
    EXPECT_EQ(b.red, 10);
    EXPECT_EQ(b.green, 20);
    EXPECT_EQ(b.blue, 30);
    EXPECT_EQ(b.kept.front(), 0xA1);
    EXPECT_EQ(b.kept.back(), 0xAC);
    EXPECT_EQ(b.Encode(), bytes);
    EXPECT_EQ(b.FirstOutOfRangeField(), nullptr);
    // FirstOutOfRangeField gives the first bad field's name or nullptr. Brightness 5 is refused;
    // setting it back to 0 before breaking the speed leaves speed as the only bad field, which
    // also shows that brightness 0 passes the check.
    MousepadSettingsBlock bad = b;
    bad.brightness = 5;
    EXPECT_STREQ(bad.FirstOutOfRangeField(), "brightness");
    bad.brightness = 0;
    bad.inverseSpeed = 9;
    EXPECT_STREQ(bad.FirstOutOfRangeField(), "speed");
}

// The shipped page's lighting panel is a file of its own: the builder
// callback builds it where the page names it.
struct PageCallback : devtest::Callback {
    // The tag compare ignores case; every other tag gets nullptr, and only the lighting panel is
    // built here from its own XML file.
    PageCallback() {
        make = [](const QString& tag) -> ui::CControlUI* {
            if (tag.compare(QLatin1String("LightSetControlUI"), Qt::CaseInsensitive) != 0)
                return nullptr;
            ui::CDialogBuilder builder;
            return builder.Create(QStringLiteral("XML/CustomControlXML/LightControl.xml"));
        };
    }
};

// The user data folder is removed on construction and again on destruction, so each test starts
// with no stored profile and leaves none behind.
struct PadFolder {
    QString name = QStringLiteral("MousePad");
    PadFolder() { QDir(platform::GetUserDataRoot() + name).removeRecursively(); }
    QString Path() const { return platform::GetDeviceUserFolder(name); }
    ~PadFolder() { QDir(platform::GetUserDataRoot() + name).removeRecursively(); }
};

class Mousepad : public ::testing::Test {
protected:
    // Registration and loading the resources come before the Host builds the page, because the
    // page XML names controls that must already be known. The device setters then configure the
    // control before InitPage binds the page to it.
    void SetUp() override {
        devtest::EnsureRegistered();
        panels::RegisterLightControl();
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource("res.xml"));
        host = std::make_unique<uitest::Host>(QStringLiteral("XML/DeviceXml/mousepaddevice.xml"),
                                              QSize(1000, 520), 96, &callback);
        // The page's root control is the device itself; the cast fails and the test stops if the
        // XML roots another class.
        d = dynamic_cast<CVelmoraMousePadDevice*>(host->root);
        ASSERT_NE(d, nullptr);
        d->SetPageXmlPath(QStringLiteral("XML\\DeviceXml\\mousepaddevice.xml"));
        d->SetKeyCount(0);
        d->SetLightCount(15);
        d->SetModelIndex(2);
        d->SetHasPowerPanel(0);
        d->SetProfileName(QString());
        d->SetDeviceFolderName(folder.name);
        d->SetPowerPanel(&power);
        d->SetIdentity(hid::SupportedDeviceTable()[8]);
        d->SetPresetSetIndex(2);
        d->SetModelFileStem(QStringLiteral("brixel_light"));
        d->InitPage();
        // pad is the virtual mousepad on the bus; tests set up its memory, battery and usages
        // through it directly, bypassing the device.
        pad = bus->Device(sim::DeviceKind::Mousepad);
        ASSERT_NE(pad, nullptr);
    }
    // Opening reads nothing; OnDeviceOpened is a separate step, so a test can hold a connection
    // that has not yet read. The trace is attached after opening and records command ids from then
    // on.
    void Connect() {
        ASSERT_EQ(d->OpenConnection(kPadCable, false), 1);
        trace.Attach(d->Channel());
    }
    std::vector<uint8_t> Memory() const { return pad->RegionBytes(QStringLiteral("settings")); }
    // Returns the 21 block bytes starting at n * 64; Written(0) is bytes 0..20 of the settings
    // memory.
    std::vector<uint8_t> Written(int n) const {
        const auto all = Memory();
        return {all.begin() + n * 64, all.begin() + n * 64 + 21};
    }
    // Writes straight into the virtual memory, so the next read from the device returns these
    // bytes.
    void Put(size_t at, std::vector<uint8_t> bytes) {
        ASSERT_TRUE(pad->SetRegionBytes(QStringLiteral("settings"), at, bytes));
    }
    // The tests expect kDone when the block went out and kNothingDone when the write was refused.
    int Write() { return d->WriteDeviceSettings(0, 0, 1, 1920, 1080); }
    static bool Has(const std::vector<uint8_t>& ids, uint8_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    PadFolder folder;
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mousepad})};
    PageCallback callback;
    devtest::RecordingPowerPanel power;
    // host is declared after callback and power, so it is destroyed before them and the page never
    // outlives the callback or power panel it points to.
    std::unique_ptr<uitest::Host> host;
    CVelmoraMousePadDevice* d = nullptr;
    sim::VirtualDevice* pad = nullptr;
    devtest::CommandTrace trace;
};

// Nine presets come from preset set 2; item 5 still counts toward the nine but is hidden.
TEST_F(Mousepad, ShippedPageBindsFifteenLightsAndTheLightingPanel) {
    EXPECT_EQ(d->GetClass(), "VelmoraMousePadDevice");
    EXPECT_EQ(d->GetDeviceType(), 3);
    for (int i = 0; i < 15; ++i)
        ASSERT_NE(d->GetLightControl(i), nullptr) << i;
    EXPECT_EQ(d->GetLightControl(0)->GetName(), "mousepad_light_0");
    EXPECT_EQ(d->GetPreviewControl()->GetName(), "mousepad_device_key_light");
    auto* panel = dynamic_cast<panels::CLightControlUI*>(d->GetLightPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetLightFamily(), 3);
    auto* combo = host->Find<ui::CComboUI>("light_combo_modeSelect");
    ASSERT_EQ(combo->GetCount(), 9) << "the mousepad's preset set";
    EXPECT_FALSE(combo->GetItemAt(5)->IsOwnVisible()) << "the user effect is not offered";
}

// Byte 0 names the active profile, so the read takes profile 1's block at 48. Byte 3 there is 3,
// so the copy holds the speed 4 - 3 = 1, while bytes 9..20 are copied as read.
TEST_F(Mousepad, ConnectionReadsInformationProfileAndBlock) {
    // Active profile 1: its block at 48, bytes 9..20 of the mousepad's own.
    Put(0, {1});
    Put(48, {0,    7,    2,    3,    0,    1,    9,    8,    7,    0xB1, 0xB2,
             0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC});
    Connect();
    EXPECT_EQ(d->OnDeviceOpened(), kDone);
    EXPECT_TRUE(d->HasInformation());
    EXPECT_TRUE(QFile::exists(d->GetProfilePath()));
    EXPECT_TRUE(d->IsSettingsCopyCurrent());
    const SettingsBytes& copy = d->GetSettingsCopy();
    EXPECT_EQ(copy[0], 1) << "the active profile";
    EXPECT_EQ(copy[1], 7) << "id 7 is at index 7 of the list";
    EXPECT_EQ(copy[3], 1) << "the copy holds the speed, 4 - 3";
    EXPECT_EQ(copy[9], 0xB1);
    EXPECT_EQ(copy[20], 0xBC);
    EXPECT_TRUE(d->IsLightThreadRunning());
    const std::vector<uint8_t> ids = trace.Take();
    EXPECT_TRUE(Has(ids, hid::kCmdReadDeviceInfo));
    EXPECT_TRUE(Has(ids, hid::kCmdReadSettings));
    EXPECT_FALSE(Has(ids, hid::kCmdWriteSettings)) << "a connection writes nothing";
}

// The profile is loaded, but this connection has not read the block, so the write is refused,
// nothing reaches the pad and a debug line says why.
TEST_F(Mousepad, NothingIsWrittenBeforeTheFirstRead) {
    const std::vector<uint8_t> before = Memory();
    Connect();
    d->LoadProfile();  // the profile is there, the block is not read yet
    uitest::DebugCapture debug;
    // Light parameters pack one field per byte: word 0 holds effect index, brightness, speed and
    // direction from low to high, and word 1 holds the colour mode and then red, green and blue.
    d->SetLightParams({2 | 4 << 8 | 1 << 16 | 1u << 24, 0 | 255u << 8, 0, 0});
    d->LoadLightState();
    EXPECT_EQ(Write(), kNothingDone);
    EXPECT_FALSE(Has(trace.Take(), hid::kCmdWriteSettings));
    EXPECT_EQ(Memory(), before);
    EXPECT_TRUE(debug.Contains("not read on this connection"));

    // Once this connection has read the block, the same write goes through.
    EXPECT_EQ(d->ReadDeviceSettings(), kDone);
    EXPECT_EQ(Write(), kDone);
    EXPECT_NE(Memory(), before);

    // A new connection must read again before it writes.
    trace.Take();
    // The read is tied to the connection: after closing and reopening, the write is refused again
    // until a new read.
    d->CloseConnection();
    Connect();
    EXPECT_EQ(Write(), kNothingDone);
    EXPECT_FALSE(Has(trace.Take(), hid::kCmdWriteSettings));
}

// Light state: effect index 7, brightness 2, speed 4, direction 1, colour mode 0, colour 11/22/33.
// Written: id 7, brightness 2, 4 - 4 = 0 for the speed, direction 1, colourful 0, the colour, and
// bytes 9..20 as the pad last held them.
TEST_F(Mousepad, WriteTakesTheLightStateAndKeepsTheUnknownBytes) {
    Put(0, {0,    1,    4,    2,    0,    1,    255,  0,    0,    0xC1, 0xC2,
            0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC});
    Connect();
    ASSERT_EQ(d->OnDeviceOpened(), kDone);
    // Flow (index 7), brightness 2, speed 4, direction 1, plain colour.
    d->SetLightParams({7 | 2 << 8 | 4 << 16 | 1u << 24, 0 | 11 << 8 | 22 << 16 | 33u << 24, 0, 0});
    d->LoadLightState();
    ASSERT_EQ(Write(), kDone);
    const std::vector<uint8_t> expected = {0,    7,    2,    0,    1,    0,    11,
                                           22,   33,   0xC1, 0xC2, 0xC3, 0xC4, 0xC5,
                                           0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC};
    EXPECT_EQ(Written(0), expected);
    // Writing to the pad leaves the profile file alone; only SaveProfile puts the light state into
    // LightInfo.
    const Json::Value light = profiles::readjsonFile(d->GetProfilePath())["Device"][0]["LightInfo"];
    EXPECT_EQ(light["Fx"].asInt(), 0) << "saved only when asked";
    d->SaveProfile();
    EXPECT_EQ(profiles::readjsonFile(d->GetProfilePath())["Device"][0]["LightInfo"]["Fx"].asInt(),
              1);
}

// With effect index 12 past the supported list, the write falls back to the list's first id, but
// the stored light state keeps 12.
TEST_F(Mousepad, EffectIndexPastTheListPlaysTheFirstEffect) {
    Connect();
    ASSERT_EQ(d->OnDeviceOpened(), kDone);
    d->SetLightParams({12 | 1 << 8, 0, 0, 0});
    d->LoadLightState();
    ASSERT_EQ(Write(), kDone);
    EXPECT_EQ(Written(0)[1], 0) << "the list's first id";
    EXPECT_EQ(d->GetLightParams()[0] & 0xFF, 12u) << "the state itself is kept";
}

// Brightness 9 is refused. The second read sees profile 20 with brightness still 9. Both refused
// reads leave the copy untouched. An unknown effect id 99 is taken as read, and the previous copy
// becomes the copy from before the refused reads.
TEST_F(Mousepad, ReadsTheMousepadCannotMeanAreRefused) {
    Connect();
    ASSERT_EQ(d->OnDeviceOpened(), kDone);
    const SettingsBytes copy = d->GetSettingsCopy();
    Put(0, {0, 1, 9});  // brightness 9
    EXPECT_EQ(d->ReadDeviceSettings(), kBadDeviceValue);
    Put(0, {20});  // profile 20
    EXPECT_EQ(d->ReadDeviceSettings(), kBadDeviceValue);
    EXPECT_EQ(d->GetSettingsCopy(), copy);
    // An id outside the list stays as read in the copy.
    Put(0, {0, 99, 1, 1});
    EXPECT_EQ(d->ReadDeviceSettings(), kDone);
    EXPECT_EQ(d->GetSettingsCopy()[1], 99);
    EXPECT_EQ(d->GetPreviousSettingsCopy(), copy);
}

// All three usages are counted, but only one arms a timer: the settings read, 500 ms later.
TEST_F(Mousepad, SyncRequestReadsHalfASecondLaterOtherUsagesAreIgnored) {
    devtest::RecordingEntry entry;
    d->SetDeviceListEntry(&entry);
    Connect();
    ASSERT_EQ(d->AttachInputInterface(kPadInput, 3), 1);
    pad->SendUsage(0x0402);
    pad->SendUsage(0x1023);
    pad->SendUsage(0x0401);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !entry.timers.empty(); }));
    // A predicate that is never true turns this into a plain 100 ms wait, so a second, late timer
    // would show up in the size check.
    testsupport::SpinUntil([] { return false; }, std::chrono::milliseconds(100));
    ASSERT_EQ(entry.timers.size(), 1u);
    EXPECT_EQ(entry.timers[0], (std::pair<unsigned, unsigned>{kTimerReadSettings, 500u}));
    EXPECT_EQ(d->InputUsageCount(), 3u);
}

// One status poll gives one state row: battery 80 and 1 as set, 0 in slot 3 because the cable
// connection is wired, and the phone value 2 in slot 5.
TEST_F(Mousepad, StatusGoesToThePowerPanel) {
    pad->SetBattery(80, 1);
    pad->SetPhoneOnPad(2);
    Connect();
    ASSERT_EQ(d->PollDeviceStatus(), kDone);
    ASSERT_EQ(power.states.size(), 1u);
    EXPECT_EQ(power.states[0][0], 80);
    EXPECT_EQ(power.states[0][1], 1);
    EXPECT_EQ(power.states[0][3], 0) << "wired";
    EXPECT_EQ(power.states[0][5], 2) << "the phone on the pad";
}

// Effect index 3, brightness 4, colour 40/150/220. The test waits until the render count has moved
// at least two past the snapshot, so a frame with the new state exists. OnLightTimer then pushes
// it to the 15 light controls.
TEST_F(Mousepad, PreviewShowsTheSteadyColourOnEveryLight) {
    Connect();
    ASSERT_EQ(d->OnDeviceOpened(), kDone);
    d->SetLightParams({3 | 4 << 8, 0 | 40 << 8 | 150 << 16 | 220u << 24, 0, 0});
    d->LoadLightState();
    const uint64_t rendered = d->LightRenderCount();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return d->LightRenderCount() > rendered + 1; }));
    d->OnLightTimer();
    for (int i = 0; i < 15; ++i) {
        const light::Rgb c = light::DecodePreviewColour(d->GetLightControl(i)->GetLightColour());
        EXPECT_EQ(c.r, 40) << i;
        EXPECT_EQ(c.g, 150) << i;
        EXPECT_EQ(c.b, 220) << i;
    }
}

}  // namespace
