// The device base: page binding, light tables, function tabs, the page's
// notifications, indexed names and the preset lists.
#include "DeviceTestSupport.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/IndexedName.h"
#include "devices/LightPresets.h"
#include "devices/VelmoraUSBDevice.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using controls::CDeviceKeyButtonUI;
using devices::CVelmoraUSBDevice;

namespace {

// Each button tests one binding rule. key_0 is also light 2 through `userdata`, and KEY_3 has an
// upper-case prefix. key_7 and lamp_far (light 9) lie past the counts of 5. "plain" has no number,
// key_1 is a plain Button, key_4 is nested in a layout, and key_2 sits in the second panel. The
// tab layouts have four and three pages.
const char kBasePage[] =
    "<CVelmoraUSBDevice name=\"base\">"
    "<SelectPanel name=\"panel\" height=\"50\">"
    "<DeviceKeyButton name=\"key_0\" userdata=\"light_2\"/>"
    "<DeviceKeyButton name=\"KEY_3\"/>"
    "<DeviceKeyButton name=\"key_7\"/>"
    "<DeviceKeyButton name=\"plain\" userdata=\"light\"/>"
    "<DeviceKeyButton name=\"lamp\" userdata=\"light_4\"/>"
    "<DeviceKeyButton name=\"lamp_far\" userdata=\"light_9\"/>"
    "<Button name=\"key_1\"/>"
    "<HorizontalLayout><DeviceKeyButton name=\"key_4\"/></HorizontalLayout>"
    "</SelectPanel>"
    "<SelectPanel name=\"second\" height=\"20\"><DeviceKeyButton name=\"key_2\"/></SelectPanel>"
    "<TabLayout name=\"device_function_switch\"><Control/><Control/><Control/><Control/>"
    "</TabLayout>"
    "<TabLayout name=\"device_key_function_switch\"><Control/><Control/><Control/></TabLayout>"
    "</CVelmoraUSBDevice>";

struct BasePage {
    // The callback creates the root, so `kBasePage`'s root tag yields the device class. If it does
    // not, `device` stays null and each test fails at its ASSERT.
    BasePage() : host(QString::fromLatin1(kBasePage), QSize(300, 200), 96, &callback) {
        device = dynamic_cast<CVelmoraUSBDevice*>(host.root);
        if (!device)
            return;
        // The key and light counts are set before InitPage, because binding checks indexes against
        // them. This is why key_7 and light_9 stay unbound.
        device->SetPageXmlPath(QStringLiteral("XML\\DeviceXml\\base.xml"));
        device->SetKeyCount(5);
        device->SetLightCount(5);
        device->InitPage();
    }
    CDeviceKeyButtonUI* Button(const char* name) {
        return host.Find<CDeviceKeyButtonUI>(QString::fromLatin1(name));
    }
    devtest::Callback callback;
    uitest::Host host;
    CVelmoraUSBDevice* device = nullptr;
};

}  // namespace

TEST(DevicePage, BindsKeyButtonsByNameAndLightsByUserData) {
    devtest::EnsureRegistered();
    BasePage page;
    ASSERT_TRUE(page.device);
    CVelmoraUSBDevice& d = *page.device;
    // Only the first select panel, "panel", is taken, not "second".
    EXPECT_EQ(d.GetSelectPanel(), page.host.Find(QStringLiteral("panel")));
    // One button, two roles.
    EXPECT_EQ(d.GetKeyButton(0), page.Button("key_0"));
    EXPECT_EQ(d.GetLightControl(2), page.Button("key_0"));
    EXPECT_EQ(d.GetKeyButton(3), page.Button("KEY_3"));  // the prefix ignores case
    EXPECT_EQ(d.GetLightControl(4), page.Button("lamp"));
    // Not bound: beyond the key / light count, not a key button, not a
    // direct child, outside the first select panel, no number.
    EXPECT_EQ(d.GetKeyButton(1), nullptr);
    EXPECT_EQ(d.GetKeyButton(2), nullptr);
    EXPECT_EQ(d.GetKeyButton(4), nullptr);
    EXPECT_EQ(d.GetKeyButton(7), nullptr);
    EXPECT_EQ(d.GetLightControl(0), nullptr);
    EXPECT_EQ(d.GetLightControl(9), nullptr);
    // A bound light shows white at full level.
    EXPECT_TRUE(page.Button("lamp")->IsLightOn());
    EXPECT_EQ(page.Button("lamp")->GetLightColour(), 0xFFFFFFu);
    EXPECT_EQ(page.Button("lamp")->GetLightLevel(), 255);
    EXPECT_FALSE(page.Button("KEY_3")->IsLightOn());
}

// Re-running InitPage with an empty path resets both counts to 0 and drops the panel. Every later
// call must then do nothing and return its idle value. DownloadMacros is the one call that reports
// kTransferFailed rather than kNothingDone.
TEST(DevicePage, AnEmptyPagePathLeavesNothingBoundAndEverythingHarmless) {
    devtest::EnsureRegistered();
    BasePage page;
    ASSERT_TRUE(page.device);
    CVelmoraUSBDevice& d = *page.device;
    d.SetPageXmlPath(QString());
    d.InitPage();
    EXPECT_EQ(d.GetKeyCount(), 0);
    EXPECT_EQ(d.GetLightCount(), 0);
    EXPECT_EQ(d.GetSelectPanel(), nullptr);
    d.OnLightTimer();
    d.SetLightColor(0, 0xFFFFFFFF);
    EXPECT_EQ(d.GetLightColor(0), 0u);
    d.SelectKey(3);
    d.ShowFunctionTab(2);
    d.RefreshPage();
    EXPECT_EQ(d.LoadLightState(), 0);
    EXPECT_EQ(d.LoadProfile(), 0);
    EXPECT_EQ(d.ReadDeviceSettings(), devices::kNothingDone);  // no channel
    EXPECT_EQ(d.WriteDeviceSettings(0, 0, 1, 100, 100), devices::kNothingDone);
    EXPECT_EQ(d.DownloadKeyAssignments(0, {}), devices::kNothingDone);
    EXPECT_EQ(d.DownloadMacros({}), devices::kTransferFailed);
    EXPECT_EQ(d.OnDeviceOpened(), devices::kNothingDone);
    EXPECT_EQ(d.IsLinkAlive(), 1);
}

TEST(DevicePage, LightCountResizesAndClearsAndFrameIndexesAreChecked) {
    devtest::EnsureRegistered();
    BasePage page;
    ASSERT_TRUE(page.device);
    CVelmoraUSBDevice& d = *page.device;
    // With 5 lights, 4 is the last valid index. Reads at -1 and 5 return 0, and writes there are
    // ignored, so light 0 stays 0.
    d.SetLightColor(4, 0x11223344);
    EXPECT_EQ(d.GetLightColor(4), 0x11223344u);
    for (int bad : {-1, 5})
        EXPECT_EQ(d.GetLightColor(bad), 0u) << bad;
    d.SetLightColor(5, 0xFFFFFFFF);
    d.SetLightColor(-1, 0xFFFFFFFF);
    EXPECT_EQ(d.GetLightColor(0), 0u);
    // The same count again: cleared, not resized; controls are unbound.
    d.SetLightCount(5);
    EXPECT_EQ(d.GetLightCount(), 5);
    EXPECT_EQ(d.GetLightColor(4), 0u);
    EXPECT_EQ(d.GetLightControl(4), nullptr);
    EXPECT_EQ(d.GetColourTable().size(), 5u);
    d.SetLightCount(9);
    EXPECT_EQ(d.GetColourTable().size(), 9u);
    // The colour table and the engine both follow the new count.
    EXPECT_EQ(d.Engine().LightCount(), 9);
}

TEST(DevicePage, LightTimerShowsTheFrameOnVisibleLightControlsOnly) {
    devtest::EnsureRegistered();
    BasePage page;
    ASSERT_TRUE(page.device);
    CVelmoraUSBDevice& d = *page.device;
    d.SetLightColor(2, light::MakeLight(10, 20, 30, 40));
    d.SetLightColor(4, light::MakeLight(1, 2, 3, 4));
    page.Button("lamp")->SetVisible(false);
    d.OnLightTimer();
    // MakeLight(10,20,30,40) reaches the button as colour 10 | 30<<8 | 20<<16, and the fourth
    // value, 40, becomes the level.
    EXPECT_EQ(page.Button("key_0")->GetLightColour(), 10u | 30u << 8 | 20u << 16);
    EXPECT_EQ(page.Button("key_0")->GetLightLevel(), 40);
    // Hidden light controls are skipped, so lamp keeps the white at 255 it got from binding.
    EXPECT_EQ(page.Button("lamp")->GetLightLevel(), 255);  // hidden: left as it was
    // Byte 6 holds the first value scaled by the level, 10*40/256, which is 1 in integer
    // arithmetic.
    EXPECT_EQ(d.DeviceLightBytes()[6], 10 * 40 / 256);
    // Disabled: nothing moves.
    d.SetEnabledFlag(0);
    d.SetLightColor(2, light::MakeLight(99, 99, 99, 99));
    d.OnLightTimer();
    EXPECT_EQ(page.Button("key_0")->GetLightLevel(), 40);
}

// Tab pages depend on both the device type and the requested page. For type 2, page 3 shows
// function tab 1, page 4 shows 3 and page 5 shows 2. For types 3 and 7, page 4 shows function tab
// 0 and key tab 2. Pages 0 and 9 fall back to 0,0, yet GetFunctionTab still returns them.
TEST(DevicePage, FunctionTabsFollowThePageTypeAndTheFamily) {
    devtest::EnsureRegistered();
    BasePage page;
    ASSERT_TRUE(page.device);
    CVelmoraUSBDevice& d = *page.device;
    auto* f = page.host.Find<ui::CTabLayoutUI>(QStringLiteral("device_function_switch"));
    auto* k = page.host.Find<ui::CTabLayoutUI>(QStringLiteral("device_key_function_switch"));
    ASSERT_TRUE(f && k);
    struct Case {
        int type, page, function, key;  // key -1: unchanged
    } cases[] = {
        {2, 1, 0, 0},  {2, 2, 0, 1},  {2, 6, 0, 1},  {2, 3, 1, -1}, {2, 8, 1, -1},
        {2, 4, 3, -1}, {1, 4, 3, -1}, {6, 4, 3, -1}, {9, 4, 3, -1}, {3, 4, 0, 2},
        {7, 4, 0, 2},  {2, 7, 0, 2},  {2, 5, 2, -1}, {2, 9, 0, 0},  {2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        hid::DeviceIdentity id;
        id.DeviceType = uint16_t(c.type);
        d.SetIdentity(id);
        // Both tabs start at 2 before each case, so a key value of -1 proves the key tab was left
        // untouched.
        f->SelectItem(2);
        k->SelectItem(2);
        d.ShowFunctionTab(c.page);
        EXPECT_EQ(d.GetFunctionTab(), c.page);
        EXPECT_EQ(f->GetCurSel(), c.function) << c.type << "/" << c.page;
        EXPECT_EQ(k->GetCurSel(), c.key < 0 ? 2 : c.key) << c.type << "/" << c.page;
    }
}

TEST(DevicePage, NotifyTakesOnlyNotificationsOfItsOwnPage) {
    devtest::EnsureRegistered();
    BasePage page;
    ASSERT_TRUE(page.device);
    // The sender here has the same name as the page's lamp but belongs to another host. Notify
    // must check the sender itself, not its name.
    uitest::Host other(QStringLiteral("<Button name=\"lamp\"/>"));
    uitest::DebugCapture debug;
    ui::TNotifyUI msg;
    msg.sType = QStringLiteral("click");
    msg.pSender = other.root;  // same name, another window
    page.device->Notify(msg);
    EXPECT_FALSE(debug.Contains(QStringLiteral("测试成功")));
    msg.pSender = page.Button("lamp");
    page.device->Notify(msg);
    EXPECT_TRUE(debug.Contains(QStringLiteral("测试成功")));
}

// The number is read after the last underscore. Trailing non-digits are ignored ("3x" gives 3), no
// digits give 0, no underscore gives no split, and an overflowing number clamps to INT_MAX.
TEST(IndexedName, SplitsAtTheLastUnderscore) {
    struct Case {
        const char* name;
        bool split;
        const char* prefix;
        int index;
    } cases[] = {{"key_12", true, "key_", 12},
                 {"key_", true, "key_", 0},
                 {"light_0_5", true, "light_0_", 5},
                 {"plain", false, "", 0},
                 {"DPI_slider_3x", true, "DPI_slider_", 3},
                 {"key_99999999999", true, "key_", INT_MAX}};
    for (const Case& c : cases) {
        const auto s = devices::SplitIndexedName(QString::fromLatin1(c.name));
        ASSERT_EQ(bool(s), c.split) << c.name;
        if (!s)
            continue;
        EXPECT_EQ(s->prefix, QString::fromLatin1(c.prefix)) << c.name;
        EXPECT_EQ(s->index, c.index) << c.name;
    }
    // The prefix comparison ignores case.
    EXPECT_TRUE(devices::HasIndexedPrefix(devices::SplitIndexedName("Key_1"), "key_"));
}

// Each file is parsed on its own, so the user file not being JSON leaves only the user names
// empty. Macro entries stay aligned with their positions and use "" when a name is missing or not
// a string. Preset entries that are not objects, such as "junk", are skipped. `visible` becomes 1
// or 0, `value` becomes the effect id, and IndexOfEffectId returns the position or -1.
TEST(LightPresets, ReadsEachSourceIndependently) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    };
    const QString macros = write("macro.config",
                                 "{\"MacroInfo\": [{\"MacroName\": \"A\", \"Guid\": \"g0\"}, 7,"
                                 " {\"MacroName\": 3}]}");
    const QString defaults = write(
        "default_light.json",
        "{\"DefaultLightName\": [[], [{\"LightName\": \"w\", \"visible\": true, \"value\": 4},"
        " \"junk\", {\"LightName\": \"s\", \"visible\": false, \"value\": 9}]],"
        " \"AreaLightName\": [[], [{\"LightName\": \"z\"}]]}");
    const QString user = write("brixel_light.config", "not json");
    const auto lists = devices::ReadLightPresets(macros, defaults, user, 1);
    EXPECT_EQ(lists.macroNames, (std::vector<QString>{"A", "", ""}));
    EXPECT_EQ(lists.presetNames, (std::vector<QString>{"w", "s"}));
    EXPECT_EQ(lists.presetVisible, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(lists.effectIds, (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(lists.IndexOfEffectId(9), 1);
    EXPECT_EQ(lists.IndexOfEffectId(5), -1);
    EXPECT_EQ(lists.zoneNames, (std::vector<QString>{"z"}));
    EXPECT_TRUE(lists.userPresetNames.empty());
    // A preset set the file does not have leaves the preset lists empty.
    const auto missing = devices::ReadLightPresets(macros, defaults, user, 5);
    EXPECT_TRUE(missing.presetNames.empty());
    EXPECT_EQ(missing.macroNames.size(), 3u);
    EXPECT_EQ(devices::ReadMacroGuids(macros), (std::vector<QString>{"g0", "", ""}));
}

// Set 1 of the shipped lists has 12 effects. Loading also creates the user's macro and light files
// from their templates.
TEST(LightPresets, DeviceReadsTheShippedListsAndCreatesUserFilesFromTemplates) {
    devtest::EnsureRegistered();
    devtest::UserFolder folder;
    CVelmoraUSBDevice d;
    d.SetDeviceFolderName(folder.name);
    d.SetPresetSetIndex(1);
    d.LoadLightPresets();
    EXPECT_EQ(d.GetPresetLists().effectIds.size(), 12u);
    EXPECT_EQ(d.GetPresetLists().effectIds[5], 5);
    EXPECT_TRUE(QFile::exists(folder.Path() + "macro.config"));
    EXPECT_TRUE(QFile::exists(folder.Path() + "brixel_light.config"));
    EXPECT_EQ(d.GetDefaultProfilePath(), platform::GetDefaultDataFolder() + folder.name + ".Json");
}

TEST(DeviceFamilies, EachFamilyHasItsClassTypeAndChannelRules) {
    devtest::EnsureRegistered();
    struct Case {
        const char* tag;
        const char* className;
        int type;
        bool setsConnectionType;
    } cases[] = {{"VelmoraMouseDevice", "VelmoraUSBDevice", 2, true},
                 {"VelmoraKeyboardDevice", "VelmoraKeyboardDevice", 1, true},
                 {"VelmoraMousePadDevice", "VelmoraMousePadDevice", 3, false},
                 {"VelmoraRE6533Device", "VelmoraRE6533Device", 7, false}};
    // The bus carries the mouse, keyboard and mousepad models. Every family then opens the same
    // mouse cable path.
    sim::ScopedBus bus(
        sim::CreateBus({sim::Model::Mouse, sim::Model::Keyboard, sim::Model::Mousepad}));
    for (const Case& c : cases) {
        std::unique_ptr<ui::CControlUI> control(devices::CreateDeviceControl(c.tag));
        auto* device = dynamic_cast<CVelmoraUSBDevice*>(control.get());
        ASSERT_TRUE(device) << c.tag;
        EXPECT_EQ(device->GetClass(), QString::fromLatin1(c.className));
        EXPECT_EQ(device->GetDeviceType(), c.type);
        // Every family answers the base interface name with itself.
        EXPECT_EQ(device->GetInterface(QStringLiteral("VelmoraUSBDevice")), device);
        // Only the mouse and keyboard give their channel a connection type;
        // the others keep the construction chunk size of 24.
        const QString path = "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04";
        ASSERT_EQ(device->OpenConnection(path, false), 1);
        EXPECT_EQ(device->Channel().ChunkSize(), c.setsConnectionType ? 56 : 24) << c.tag;
        ASSERT_EQ(device->OpenConnection(path, true), 1);
        // The second OpenConnection argument makes the channel wireless only for families that set
        // a connection type.
        EXPECT_EQ(device->Channel().IsWireless(), c.setsConnectionType) << c.tag;
        device->CloseConnection();
        EXPECT_FALSE(device->Channel().IsOpened());
        EXPECT_TRUE(device->StopThreads());
    }
    // An unknown tag makes no control.
    EXPECT_EQ(devices::CreateDeviceControl("VelmoraTrackball"), nullptr);
    // Every class name the device list gives must be registered with the control factory after
    // EnsureRegistered.
    for (const QString& name : devices::DeviceControlClassNames())
        EXPECT_TRUE(ui::CControlFactory::GetInstance()->IsRegistered(name)) << name.toStdString();
}

TEST(DeviceFamilies, EnablingAWiredKeyboardResumesItsLighting) {
    devtest::EnsureRegistered();
    sim::ScopedBus bus(sim::CreateBus({sim::Model::Keyboard}));
    std::unique_ptr<ui::CControlUI> control(devices::CreateDeviceControl("VelmoraKeyboardDevice"));
    auto* keyboard = dynamic_cast<CVelmoraUSBDevice*>(control.get());
    ASSERT_TRUE(keyboard);
    ASSERT_EQ(keyboard->OpenConnection("sim:keyboard/cable?vid_320f&pid_50c2&mi_01&col04", false),
              1);
    // The trace records byte 3 of each sent report. Disabling sends nothing, and re-enabling sends
    // exactly command 0x1C.
    devtest::CommandTrace trace;
    trace.Attach(keyboard->Channel());
    keyboard->SetEnabledFlag(0);
    keyboard->SetEnabledFlag(1);
    EXPECT_EQ(trace.Take(), (std::vector<uint8_t>{0x1C}));
}
