// The keyboard page end to end: the real window offscreen with the virtual
// keyboard on its cable or behind its receiver. A person paints keys, picks
// effects and colour groups, sets the system options and presses keys; the
// keyboard's memory and the profile file follow, and a new window shows it
// all again. The lighting panel's own rows (effect, colour) are called as
// the panel's routes call them.
#include "KeyboardWindowFixture.h"

#include "app/DeviceOptionUI.h"
#include "app/MainMessages.h"
#include "app/MainRouteActions.h"
#include "devices/keyboard/KeyboardLimits.h"
#include "devices/light/KeyboardLightEngine.h"
#include "panels/KeyActionCodes.h"
#include "panels/LightEdits.h"
#include "sim/Firmwares.h"
#include "ui/UICombo.h"
#include "ui/UIFramePacer.h"

#include <QElapsedTimer>
#include <QTest>

#include <linux/input-event-codes.h>
#include <QCoreApplication>
#include <QTemporaryDir>

using namespace devwin;

namespace {

constexpr int kStride = 48;  // one on-device profile's settings block
constexpr int kSlotSize = 384;
constexpr int kKeyA = 64;
constexpr int kKeyEsc = 0;
constexpr int kKeySpace = 108;

// The colour a template below gives light `k` of every custom group.
std::vector<int> TemplateColour(int k) {
    return {200, 20 + k, 100};
}

// The program folder again (its entries linked), with a keyboard template
// whose custom groups are coloured: the shipped one has none, and black
// stays black however it is scaled. In effect while the object lives.
class ColouredTemplateFolder {
public:
    ColouredTemplateFolder() : previous_(platform::InstanceFolder()) {
        const QDir from(previous_);
        for (const QFileInfo& entry : from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry.fileName() != QLatin1String("DefaultData"))
                QFile::link(entry.absoluteFilePath(), dir_.filePath(entry.fileName()));
        const QDir data(previous_ + QStringLiteral("DefaultData"));
        QDir(dir_.path()).mkdir(QStringLiteral("DefaultData"));
        for (const QString& name : data.entryList(QDir::Files))
            QFile::copy(data.filePath(name), dir_.filePath(QStringLiteral("DefaultData/") + name));
        const QString path = dir_.filePath(QStringLiteral("DefaultData/keyboard.Json"));
        Json::Value document = profiles::readjsonFile(path);
        Json::Value& groups = document["Device"][0]["CustomLightMode"]["LightColorInfo"];
        for (int g = 0; g < devices::keyboard::kCustomColorSlots; ++g)
            for (int k = 0; k < devices::keyboard::kUiKeyCount; ++k) {
                const std::vector<int> c = TemplateColour(k);
                Json::Value& e = groups[g][k];
                e["Red"] = c[0];
                e["Green"] = c[1];
                e["Blue"] = c[2];
                e["Alpha"] = 255;
            }
        valid_ = document.isObject() && profiles::WriteJsonFile(path, document) == 0;
        platform::SetInstanceFolder(dir_.path());
    }
    ~ColouredTemplateFolder() { platform::SetInstanceFolder(previous_); }
    bool IsValid() const { return valid_; }

private:
    QTemporaryDir dir_;
    QString previous_;
    bool valid_ = false;
};

class KeyboardEndToEnd : public KeyboardWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        KeyboardWindowTest::SetUp();
        Plug({GetParam() ? sim::Model::KeyboardReceiver : sim::Model::Keyboard});
        Open();
        ASSERT_TRUE(WaitKeyboardReady());
    }

    sim::VirtualDevice* Device() { return Virtual(sim::DeviceKind::Keyboard); }
    std::vector<uint8_t> Block(int profile = 0) {
        const auto all = Device()->RegionBytes(QStringLiteral("settings"));
        return {all.begin() + profile * kStride, all.begin() + (profile + 1) * kStride};
    }
    bool WaitBlock(int byte, int value) {
        return testsupport::SpinUntil([&] { return Block()[std::size_t(byte)] == value; }, 3000ms);
    }
    Json::Value Profile() {
        return profiles::readjsonFile(Keyboard()->GetProfilePath())["Device"][0];
    }
    // The LED position of a UI key on the virtual keyboard.
    int Led(int key) {
        return Device()->RegionBytes(QStringLiteral(
            "ledmap"))[std::size_t(sim::KeyboardFirmware::DevicePositionOfUiKey(key))];
    }
    // The colour bytes of a key in custom colour slot `slot` on the keyboard.
    std::vector<uint8_t> SlotColour(int slot, int key) {
        const auto all = Device()->RegionBytes(QStringLiteral("colors"));
        const std::size_t at = std::size_t(slot * kSlotSize + 3 * Led(key));
        return {all[at], all[at + 1], all[at + 2]};
    }
    std::vector<int> ProfileColour(int slot, int key) {
        const Json::Value c = Profile()["CustomLightMode"]["LightColorInfo"][slot][key];
        return {c["Red"].asInt(), c["Green"].asInt(), c["Blue"].asInt()};
    }
    // The effect and the fixed colour as the lighting panel's rows set them.
    void ChooseEffect(int index) { panels::EffectSelected(*Keyboard(), index); }
    void ChooseColour(QRgb colour) {
        panels::ColourChosen(*Keyboard(), 0xFF000000u | colour, false);
    }
    void EnterCustomMode(QRgb colour) {
        ChooseEffect(devices::CVelmoraKeyboardDevice::kEffectCustom);
        ChooseColour(colour);
        ASSERT_EQ(Keyboard()->KeyboardEngine().GetLightState().effect,
                  devices::CVelmoraKeyboardDevice::kEffectCustom);
        ASSERT_TRUE(WaitBlock(1, devices::CVelmoraKeyboardDevice::kEffectCustom));
    }
    void ClickKey(int key) { Click(Kb(qPrintable(QStringLiteral("key_%1").arg(key)))); }
    // The key panel's function page whose code is `function`.
    void ChooseFunction(int function) {
        auto* functions = KbAs<ui::CComboUI>("keyset_function_combo");
        ASSERT_TRUE(functions);
        for (int i = 0; i < functions->GetCount(); ++i)
            if (functions->GetItemAt(i)->GetUserData().toInt() == function)
                functions->SelectItem(i, false, true);
    }
    // A macro the user recorded earlier (one press and release of a key);
    // the page reads it when it opens, so the window opens again.
    void RecordMacroAndReopen() {
        CloseWindow();
        const QString folder = platform::GetUserDataRoot() + QStringLiteral("keyboard/");
        QDir().mkpath(folder);
        QFile config(folder + QStringLiteral("macro.config"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"({"MacroInfo": [{"Guid": "m1", "MacroName": "Hello"}]})");
        config.close();
        QFile mac(folder + QStringLiteral("m1.mac"));
        ASSERT_TRUE(mac.open(QIODevice::WriteOnly));
        mac.write(R"({"Events": [{"Action": "down", "Button": 4, "Type": 0, "Delay": "20"},)"
                  R"({"Action": "up", "Button": 4, "Type": 0, "Delay": "20"}]})");
        mac.close();
        Open();
        ASSERT_TRUE(WaitKeyboardReady());
    }
    // The number of macros in the keyboard's macro memory.
    int MacroCount() {
        const auto image = Device()->RegionBytes(QStringLiteral("macro"));
        return image.size() >= 6 && (image[0] | image[1] << 8) == 0x55AA ? image[4] | image[5] << 8
                                                                         : 0;
    }
};

}  // namespace

TEST_P(KeyboardEndToEnd, EffectBrightnessSpeedAndColourReachBytesOneToEight) {
    ChooseEffect(2);
    panels::ApplyLightEdit(*Keyboard(), [](devices::LightWords& w) {
        panels::LightFields::SetBrightness(w, 3);
        panels::LightFields::SetSpeed(w, 1);
        panels::LightFields::SetDirection(w, 1);
    });
    ChooseColour(qRgb(0x10, 0x20, 0x30));
    const uint8_t id = Keyboard()->KeyboardEngine().GetLightState().effect;
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        const std::vector<uint8_t> b = Block();
        return b[1] == id && b[2] == 3 && b[3] == 4 - 1 && b[4] == 1 && b[5] == 0 && b[6] == 0x10 &&
               b[7] == 0x20 && b[8] == 0x30;
    }));
    EXPECT_EQ(Profile()["LightInfo"]["Light"].asInt(), 3);

    // The host-driven effects are written as 0xFE and stream frames.
    ChooseEffect(29);  // music
    ASSERT_TRUE(WaitBlock(1, 0xFE));
    ChooseEffect(2);
    ASSERT_TRUE(WaitBlock(1, id));
    Device()->SetRegionBytes(QStringLiteral("frame"), 0, std::vector<uint8_t>(30, 0));
    ChooseEffect(30);  // the external colour, here from the peaks
    const int32_t peaks[6] = {200, 100, 40, 0, 0, 0};
    Keyboard()->SetAudioPeaks(peaks, 6);
    ASSERT_TRUE(WaitBlock(1, 0xFE));
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        const auto frame = Device()->RegionBytes(QStringLiteral("frame"));
        return std::any_of(frame.begin(), frame.end(), [](uint8_t b) { return b != 0; });
    }));
}

TEST_P(KeyboardEndToEnd, AHiddenWindowRendersAndPaintsNothingYetStreamingGoesOn) {
    devices::CVelmoraKeyboardDevice* k = Keyboard();
    ui::CFramePacer& pacer = window->GetPaintManager().GetFramePacer();
    app::CDeviceOptionUI* entry = EntryOf(k);
    ChooseEffect(1);  // an animated effect, previewed only
    const uint64_t shownRenders = k->LightRenderCount();
    const uint64_t shownFrames = pacer.Frames();
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] { return k->LightRenderCount() > shownRenders + 3 && pacer.Frames() > shownFrames; }));

    window->CloseToTray();
    ASSERT_FALSE(window->isVisible());
    QTest::qWait(300);  // the light tick and the light thread notice
    EXPECT_FALSE(k->AreFramesWanted());
    const uint64_t renders = k->LightRenderCount();
    const uint64_t frames = pacer.Frames();
    const uint64_t copies = k->PreviewUpdates();
    const int ticks = entry->TimerRuns(devices::kTimerLight);
    QElapsedTimer t;
    t.start();
    QTest::qWait(500);
    EXPECT_EQ(k->LightRenderCount(), renders);
    EXPECT_EQ(pacer.Frames(), frames);
    EXPECT_EQ(k->PreviewUpdates(), copies);
    // The light tick only looks now and then.
    EXPECT_LE(entry->TimerRuns(devices::kTimerLight) - ticks,
              int(t.elapsed() / app::CDeviceOptionUI::kLightIdleMs) + 2);

    // A streamed effect renders and sends its frames with the window in the
    // tray, and still paints nothing.
    Device()->SetRegionBytes(QStringLiteral("frame"), 0, std::vector<uint8_t>(30, 0));
    ChooseEffect(30);
    const int32_t peaks[6] = {200, 100, 40, 0, 0, 0};
    k->SetAudioPeaks(peaks, 6);
    ASSERT_TRUE(WaitBlock(1, 0xFE));
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        const auto frame = Device()->RegionBytes(QStringLiteral("frame"));
        return std::any_of(frame.begin(), frame.end(), [](uint8_t b) { return b != 0; });
    }));
    EXPECT_TRUE(testsupport::SpinUntil([&] { return k->LightRenderCount() > renders + 3; }));
    EXPECT_EQ(pacer.Frames(), frames);
}

TEST_P(KeyboardEndToEnd, PaintedKeysBrightOffAndGroupsReachTheSlotsAndTheProfile) {
    EnterCustomMode(qRgb(0x12, 0x34, 0x56));
    const int slot = Keyboard()->GetCustomSlot();
    ClickKey(kKeyA);
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        return SlotColour(slot, kKeyA) == std::vector<uint8_t>{0x12, 0x34, 0x56};
    }));
    EXPECT_EQ(ProfileColour(slot, kKeyA), (std::vector<int>{0x12, 0x34, 0x56}));
    // A key not painted keeps its colour.
    EXPECT_NE(ProfileColour(slot, kKeyEsc), (std::vector<int>{0x12, 0x34, 0x56}));

    Click(Kb("custom_bright_color_btn"));
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        return SlotColour(slot, kKeySpace) == std::vector<uint8_t>{0x12, 0x34, 0x56};
    }));
    EXPECT_EQ(ProfileColour(slot, kKeyEsc), (std::vector<int>{0x12, 0x34, 0x56}));
    Click(Kb("custom_off_color_btn"));
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        return SlotColour(slot, kKeySpace) == std::vector<uint8_t>{0, 0, 0};
    }));
    EXPECT_EQ(ProfileColour(slot, kKeyA), (std::vector<int>{0, 0, 0}));

    // Another group: byte 25 and the profile name it, its colours show.
    auto* groups = KbAs<ui::CComboUI>("light_combo_custommodeSelect");
    ASSERT_TRUE(groups);
    const int other = slot == 2 ? 1 : 2;
    groups->SelectItem(other, false, true);
    ASSERT_TRUE(WaitBlock(25, other));
    EXPECT_EQ(Keyboard()->GetCustomSlot(), other);
    EXPECT_EQ(Profile()["LightInfo"]["CustomGroup"].asInt(), other);
    ClickKey(kKeyA);
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        return SlotColour(other, kKeyA) == std::vector<uint8_t>{0x12, 0x34, 0x56};
    }));
    // The first group kept its colours.
    EXPECT_EQ(SlotColour(slot, kKeyA), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_P(KeyboardEndToEnd, ADragOverKeysPaintsThemInTheCustomModeOnly) {
    ui::CControlUI* picture = Kb("keyboard_device_key_light");
    ASSERT_TRUE(picture);
    controls::CDeviceKeyButtonUI* first = Keyboard()->GetKeyButton(1);
    controls::CDeviceKeyButtonUI* last = Keyboard()->GetKeyButton(2);
    ASSERT_TRUE(first && last);
    window->GetPaintManager().UpdateLayout();
    // From the picture's margin to the middle of key 2: keys 1 and 2 (and
    // whatever else lies in the band) are selected.
    const QPoint origin = picture->GetPos().topLeft();
    const QPoint from = first->GetPos().topLeft() - origin - QPoint(3, 3);
    const QPoint to = last->GetPos().center() - origin;
    auto drag = [&] {
        QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(picture, (from + to) / 2);
        QTest::mouseMove(picture, to);
        QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, to);
    };
    // Outside the custom mode the drag only marks the keys.
    const auto colours = Device()->RegionBytes(QStringLiteral("colors"));
    drag();
    EXPECT_TRUE(first->IsSelected());
    EXPECT_TRUE(last->IsSelected());
    QTest::qWait(100);
    EXPECT_EQ(Device()->RegionBytes(QStringLiteral("colors")), colours);

    EnterCustomMode(qRgb(0x21, 0x43, 0x65));
    const int slot = Keyboard()->GetCustomSlot();
    drag();
    for (int key : {1, 2}) {
        ASSERT_TRUE(testsupport::SpinUntil([&] {
            return SlotColour(slot, key) == std::vector<uint8_t>{0x21, 0x43, 0x65};
        })) << key;
        EXPECT_EQ(ProfileColour(slot, key), (std::vector<int>{0x21, 0x43, 0x65})) << key;
    }
    EXPECT_NE(ProfileColour(slot, kKeySpace), (std::vector<int>{0x21, 0x43, 0x65}));
}

TEST_P(KeyboardEndToEnd, SystemOptionsReachBytesNineteenToTwentyTwoAndRepeatStaysInTheProfile) {
    Click(Kb("system_Op_tab"));
    ASSERT_TRUE(Kb("winlockflag_option")->isVisible());
    const std::vector<uint8_t> before = Block();

    Click(Kb("winlockflag_option"));
    ASSERT_TRUE(WaitBlock(21, before[21] ? 0 : 1));
    Click(Kb("wflag_option"));
    ASSERT_TRUE(WaitBlock(19, before[19] ? 0 : 1));
    Click(Kb("6flag_option"));
    ASSERT_TRUE(WaitBlock(20, before[20] ? 0 : 1));
    Click(Kb("polling_rate_option_1"));
    ASSERT_TRUE(WaitBlock(22, 1));
    const Json::Value system = Profile()["SystemStages"];
    EXPECT_EQ(system["WinFlag"].asInt(), before[21] ? 0 : 1);
    EXPECT_EQ(system["WFlag"].asInt(), before[19] ? 0 : 1);
    EXPECT_EQ(system["Key6Flag"].asInt(), before[20] ? 0 : 1);
    EXPECT_EQ(system["PollingRate"].asInt(), 1);

    // Repeat rate and delay: the profile only.
    const std::vector<uint8_t> options = Block();
    Click(Kb("repeat_delay_check_3"));
    EXPECT_TRUE(KbAs<ui::CLabelUI>("repeat_delay_time_label1")->GetText().endsWith("1000ms"));
    Drag(KbAs<ui::CSliderUI>("repeat_rate_slider"), 0.25);
    const int rate = KbAs<ui::CSliderUI>("repeat_rate_slider")->GetValue();
    EXPECT_EQ(Profile()["SystemStages"]["RepeatDelay"].asInt(), 3);
    EXPECT_EQ(Profile()["SystemStages"]["Repeat"].asInt(), rate);
    QTest::qWait(100);
    EXPECT_EQ(Block(), options);

    // The test box empties.
    auto* box = KbAs<ui::CRichEditUI>("repeat_input_richedit");
    box->SetText(QStringLiteral("aaaa"));
    Click(Kb("reset_repeat_btn"));
    EXPECT_TRUE(box->GetText().isEmpty());
}

TEST_P(KeyboardEndToEnd, KeyPressesLightTheirKeyAndOnDeviceChangesRefreshThePage) {
    ChooseEffect(7);  // reactive: dark until a key is pressed
    ASSERT_EQ(Keyboard()->KeyboardEngine().GetLightState().effect, 7);
    const int key = Keyboard()->Maps()->KeyAtPosition(0x12);
    ASSERT_GE(key, 0);
    controls::CDeviceKeyButtonUI* light = Keyboard()->GetLightControl(key);
    ASSERT_TRUE(light);
    Device()->PressKey(0x12);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return light->GetLightLevel() > 0; }));

    // The Win lock changed on the keyboard itself (0x0402 after a profile
    // switch, 0x1023 for profile 3): the page shows what the keyboard holds.
    Click(Kb("system_Op_tab"));
    auto* winLock = KbAs<ui::COptionUI>("winlockflag_option");
    const bool was = winLock->IsSelected();
    ASSERT_TRUE(Device()->SetRegionBytes(QStringLiteral("settings"), 21, {uint8_t(was ? 0 : 1)}));
    Device()->SendUsage(0x0402);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return winLock->IsSelected() != was; }));
    // Profile 3 chosen on the keyboard: the page is drawn again from the
    // profile (an option changed behind its back shows the profile's value).
    winLock->Selected(was, false);
    Device()->SendUsage(0x1023);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return Keyboard()->GetSettingsCopy()[0] == 3; }));
    EXPECT_TRUE(testsupport::SpinUntil([&] { return winLock->IsSelected() != was; }));
}

TEST_P(KeyboardEndToEnd, ARemappedKeyIsDownloadedToItsPosition) {
    Click(Kb("key_Op_tab"));
    ClickKey(kKeyA);
    ASSERT_EQ(Keyboard()->GetSelectedKey(), kKeyA);
    ChooseFunction(panels::keycodes::kFnMedia);
    KbAs<ui::CComboUI>("keyset_media_combo")->SelectItem(1, false, true);
    const Json::Value entry = Profile()["KeyList"][kKeyA];
    ASSERT_NE(entry["Assignment"], entry["DefaultAssignment"]);
    EXPECT_TRUE(Keyboard()->GetKeyButton(kKeyA)->IsAssigned());

    const int position = sim::KeyboardFirmware::DevicePositionOfUiKey(kKeyA);
    const auto before = Device()->RegionBytes(QStringLiteral("keys"));
    Click(Kb("key_butt_prosave"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    const auto after = Device()->RegionBytes(QStringLiteral("keys"));
    ASSERT_NE(after, before);
    // Only key A's three bytes changed, and the page knows the keyboard holds
    // its keys now.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i / 3 != std::size_t(position)) {
            ASSERT_EQ(after[i], before[i]) << i;
        }
    }
    EXPECT_TRUE(Keyboard()->KeysMatchDevice());
    EXPECT_FALSE(Kb("key_butt_prosave")->IsEnabled());
}

TEST_P(KeyboardEndToEnd, AKeyPressedInTheKeyEditIsStoredForTheSelectedKey) {
    Click(Kb("key_Op_tab"));
    ClickKey(kKeyA);
    ASSERT_EQ(Keyboard()->GetSelectedKey(), kKeyA);
    ChooseFunction(panels::keycodes::kFnKeyboard);
    const Json::Value before = Profile()["KeyList"][kKeyA]["Assignment"];
    // The window hands captured keys to the page in use; only the
    // keyboard's own panel takes them.
    window->Routes().CaptureKey(*Keyboard()->KeyPanel(), KEY_B);
    const Json::Value entry = Profile()["KeyList"][kKeyA];
    EXPECT_NE(entry["Assignment"], before);
    EXPECT_NE(entry["Assignment"], entry["DefaultAssignment"]);
    EXPECT_TRUE(Keyboard()->GetKeyButton(kKeyA)->IsAssigned());
    // A key without a row in the key table changes nothing.
    window->Routes().CaptureKey(*Keyboard()->KeyPanel(), 0);
    EXPECT_EQ(Profile()["KeyList"][kKeyA]["Assignment"], entry["Assignment"]);
}

TEST_P(KeyboardEndToEnd, AKeyMadeAMacroSendsTheMacroAndItsKey) {
    RecordMacroAndReopen();

    Click(Kb("key_Op_tab"));
    ClickKey(kKeyA);
    ChooseFunction(panels::keycodes::kFnMacro);
    auto* macros = KbAs<ui::CComboUI>("keyset_macro_combo");
    ASSERT_TRUE(macros);
    ASSERT_GE(macros->GetCount(), 1);
    macros->SelectItem(0, false, true);
    const auto macroMemory = Device()->RegionBytes(QStringLiteral("macro"));
    const auto keys = Device()->RegionBytes(QStringLiteral("keys"));
    Click(Kb("key_butt_prosave"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    EXPECT_NE(Device()->RegionBytes(QStringLiteral("macro")), macroMemory);
    EXPECT_EQ(MacroCount(), 1);
    const int position = sim::KeyboardFirmware::DevicePositionOfUiKey(kKeyA);
    const auto after = Device()->RegionBytes(QStringLiteral("keys"));
    EXPECT_NE(std::vector<uint8_t>(after.begin() + 3 * position, after.begin() + 3 * position + 3),
              std::vector<uint8_t>(keys.begin() + 3 * position, keys.begin() + 3 * position + 3));
    EXPECT_TRUE(Keyboard()->KeysMatchDevice());
}

TEST_P(KeyboardEndToEnd, AProfileResetBringsKeyboardAndProfileBackToTheirDefaults) {
    const ColouredTemplateFolder folder;
    ASSERT_TRUE(folder.IsValid());
    RecordMacroAndReopen();
    const std::vector<uint8_t> defaultBlock = Block();
    const auto defaultKeys = Device()->RegionBytes(QStringLiteral("keys"));
    const Json::Value defaultProfile = Profile();
    const int slot = Keyboard()->GetCustomSlot();

    // A person changes the effect, paints a key, remaps one key and makes
    // another a macro, and downloads the keys.
    EnterCustomMode(qRgb(0x12, 0x34, 0x56));
    ClickKey(kKeySpace);
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        return SlotColour(slot, kKeySpace) == std::vector<uint8_t>{0x12, 0x34, 0x56};
    }));
    Click(Kb("key_Op_tab"));
    ClickKey(kKeyA);
    ChooseFunction(panels::keycodes::kFnMedia);
    KbAs<ui::CComboUI>("keyset_media_combo")->SelectItem(1, false, true);
    ClickKey(kKeyEsc);
    ChooseFunction(panels::keycodes::kFnMacro);
    KbAs<ui::CComboUI>("keyset_macro_combo")->SelectItem(0, false, true);
    Click(Kb("key_butt_prosave"));
    ASSERT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    ASSERT_EQ(MacroCount(), 1);
    ASSERT_NE(Device()->RegionBytes(QStringLiteral("keys")), defaultKeys);
    ASSERT_TRUE(Keyboard()->GetKeyButton(kKeyA)->IsAssigned());
    // The default effect animates: a copy of the colours scaled by the
    // keys' momentary levels would come out darker than the stored ones.
    ASSERT_NE(defaultBlock[1], devices::CVelmoraKeyboardDevice::kEffectCustom);

    Click(Kb("profile_fun_spread_btn"));  // the profile menu holds the reset
    ASSERT_TRUE(Keyboard()->GetProfilePanel()->IsProfileMenuShown());
    Click(Kb("device_reset_btn"));
    ASSERT_TRUE(messages.contains(QStringLiteral("message_text_22")))
        << messages.join(',').toStdString();

    // The keyboard's memory: settings, key layer and macros as at the start.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return Block() == defaultBlock; }));
    EXPECT_EQ(Device()->RegionBytes(QStringLiteral("keys")), defaultKeys);
    EXPECT_EQ(MacroCount(), 0);
    // The profile: light settings and keys as the template has them.
    const Json::Value profile = Profile();
    EXPECT_EQ(profile["LightInfo"], defaultProfile["LightInfo"]);
    EXPECT_EQ(profile["KeyList"], defaultProfile["KeyList"]);
    // The colour slot holds the template's colours exactly, as the profile
    // does, not a darkened copy: every light with an LED position.
    ASSERT_TRUE(Keyboard()->WaitLightWrites(2000ms));
    int compared = 0;
    for (int key = 0; key < Keyboard()->GetKeyCount(); ++key) {
        if (Keyboard()->Maps()->ledPosition[std::size_t(key)] == devices::keyboard::kNoPosition)
            continue;
        const std::vector<uint8_t> inSlot = SlotColour(slot, key);
        ASSERT_EQ(ProfileColour(slot, key), TemplateColour(key)) << key;
        ASSERT_EQ((std::vector<int>{inSlot[0], inSlot[1], inSlot[2]}), TemplateColour(key)) << key;
        ++compared;
    }
    EXPECT_GT(compared, 100);
    // The page: the engine runs the default effect, no key marked as changed,
    // the key panel hidden.
    EXPECT_EQ(Keyboard()->KeyboardEngine().GetLightState().effect, defaultBlock[1]);
    EXPECT_FALSE(Keyboard()->GetKeyButton(kKeyA)->IsAssigned());
    EXPECT_FALSE(Keyboard()->GetKeyButton(kKeyEsc)->IsAssigned());
    EXPECT_FALSE(Keyboard()->KeyPanel()->IsKeyPanelShown());
    EXPECT_TRUE(Keyboard()->KeysMatchDevice());

    // A new connection reads the slot back into the profile: still the
    // template's colours.
    CloseWindow();
    Open();
    ASSERT_TRUE(WaitKeyboardReady());
    EXPECT_EQ(ProfileColour(slot, kKeySpace), TemplateColour(kKeySpace));
}

TEST_P(KeyboardEndToEnd, ARestartShowsEverythingAgain) {
    EnterCustomMode(qRgb(0x40, 0x50, 0x60));
    ClickKey(kKeyA);
    Click(Kb("system_Op_tab"));
    Click(Kb("repeat_delay_check_2"));
    Click(Kb("polling_rate_option_2"));
    ASSERT_TRUE(WaitBlock(22, 2));
    const bool winLock = KbAs<ui::COptionUI>("winlockflag_option")->IsSelected();

    CloseWindow();
    Open();
    ASSERT_TRUE(WaitKeyboardReady());
    devices::CVelmoraKeyboardDevice* k = Keyboard();
    EXPECT_EQ(k->KeyboardEngine().GetLightState().effect,
              devices::CVelmoraKeyboardDevice::kEffectCustom);
    const uint32_t painted = k->GetLightColor(kKeyA);
    EXPECT_EQ(light::LightColour(painted).r, 0x40);
    EXPECT_EQ(light::LightColour(painted).b, 0x60);
    EXPECT_TRUE(KbAs<ui::COptionUI>("repeat_delay_check_2")->IsSelected());
    EXPECT_TRUE(KbAs<ui::COptionUI>("polling_rate_option_2")->IsSelected());
    EXPECT_EQ(KbAs<ui::COptionUI>("winlockflag_option")->IsSelected(), winLock);
}

INSTANTIATE_TEST_SUITE_P(Path, KeyboardEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Receiver" : "Cable");
                         });
