// The key and shoot routes on a mouse page with the real key and shoot
// panels against the virtual mouse: the left-click rule, downloads and
// their failures, cancel, capture and the shoot panel's bullets and files.
#include "DeviceTestSupport.h"
#include "app/ControlRegistry.h"
#include "app/KeyRoutes.h"
#include "controls/DeviceKeyButtonUI.h"
#include "panels/KeyActionCodes.h"
#include "panels/KeySetControlUI.h"
#include "panels/ShootControlUI.h"
#include "ui/UICombo.h"
#include "ui/UIEdit.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace devices;
using profiles::KeyAction;
namespace kc = panels::keycodes;

namespace {

// Stands in for the window the routes talk to and only records what they ask for, so each test can
// check the messages, the file dialog answers and the hook switches afterwards.
struct Host : app::KeyRouteHost {
    CVelmoraMouseDevice* mouse = nullptr;
    QStringList messages;
    QString file;
    std::vector<bool> hook;
    CVelmoraMouseDevice* ActiveKeyDevice() const override { return mouse; }
    void ShowMessageText(const QString& textId, int count) override {
        // A count of zero or more is joined to the text id, so ("message_text_16", 14) is recorded
        // as "message_text_16:14"; a negative count records the bare id.
        messages << (count >= 0 ? textId + QStringLiteral(":%1").arg(count) : textId);
    }
    // Returns whatever the test put in `file`; an empty string is how a test plays a cancelled
    // dialog.
    QString ChooseFile(bool, const QString&) override { return file; }
    // Each switch is appended in call order, so {true, false} means on, then off.
    void SwitchInputHook(bool on) override { hook.push_back(on); }
};

// The mouse page of the device tests with the shipped key and shoot panels
// in it, built as the main window builds them.
QString PageWithPanels() {
    QString xml = devtest::MousePageXml();
    // The two panel tags go in just before the mouse element closes, so the panels are built as
    // children of the mouse device; without that closing tag nothing is replaced and the
    // Panel()/Shoot() asserts in Start fail.
    xml.replace(QStringLiteral("</VelmoraMouseDevice>"),
                QStringLiteral("<KeySetControlUI/><ShootKeySetControlUI/></VelmoraMouseDevice>"));
    return xml;
}

// Every test starts from Start(false), a cable mouse with the key tab shown; a test that needs a
// receiver drops the rig and calls Start(true) again.
class KeyRoutes : public ::testing::Test {
protected:
    // The skin folder must be set before any page is parsed, so it is set in the constructor,
    // ahead of SetUp.
    KeyRoutes() { ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder()); }
    void SetUp() override { Start(false); }
    void Start(bool receiver) {
        rig = std::make_unique<devtest::MouseRig>(receiver, [](const QString& tag) {
            // Controls that custom controls create inside themselves go through this one static
            // callback, so nested tags are built by the same factory as top-level ones.
            static struct Nested : ui::IDialogBuilderCallback {
                ui::CControlUI* CreateControl(const QString& t) override {
                    return app::CreateMainControl(t, nullptr, this);
                }
            } nested;
            return app::CreateMainControl(tag, nullptr, &nested);
        });
        ASSERT_TRUE(rig->device);
        app::RegisterCustomControls();
        host.mouse = rig->device;
        // Rebuilt with the panels (the rig's page has none).
        rig->host =
            std::make_unique<uitest::Host>(PageWithPanels(), QSize(900, 700), 96, &rig->callback);
        rig->device = dynamic_cast<CVelmoraMouseDevice*>(rig->host->root);
        ASSERT_TRUE(rig->device);
        // The mouse is configured before it is connected, and it must report kDone from
        // OnDeviceOpened before the key tab is shown.
        devtest::ConfigureMouse(*rig->device, rig->folder.name, &rig->power);
        host.mouse = rig->device;
        ASSERT_NE(Panel(), nullptr);
        ASSERT_NE(Shoot(), nullptr);
        ASSERT_TRUE(rig->Connect(receiver ? devtest::kMouseReceiver : devtest::kMouseCable));
        ASSERT_EQ(Mouse().OnDeviceOpened(), kDone);
        Mouse().ShowFunctionTab(kTabKeys);
    }
    CVelmoraMouseDevice& Mouse() { return *rig->device; }
    panels::CKeySetControlUI* Panel() {
        return dynamic_cast<panels::CKeySetControlUI*>(Mouse().KeyPanel());
    }
    panels::CShootControlUI* Shoot() {
        return dynamic_cast<panels::CShootControlUI*>(Mouse().ShootPanel());
    }
    ui::CControlUI* C(const char* name) { return rig->host->Find(QString::fromLatin1(name)); }
    void Pick(const char* combo, int row) {
        rig->host->Find<ui::CComboUI>(QString::fromLatin1(combo))->SelectItem(row);
    }
    void PickFunction(int function) {
        // Rows are matched by their user data, not their position; if several rows match the last
        // one wins, and if none does the combo keeps its row while FunctionSelected still runs.
        auto* combo = rig->host->Find<ui::CComboUI>(QStringLiteral("keyset_function_combo"));
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemAt(i)->GetUserData().toInt() == function)
                combo->SelectItem(i);
        routes.FunctionSelected();
    }
    void Type(const char* edit, const QString& text) {
        // The text is set straight on the line edit, so nothing is stored until a route reads it,
        // as SelectKey does at 367 and BulletEditLeft at 380.
        rig->host->Find<ui::CEditUI>(QString::fromLatin1(edit))->GetLineEdit()->setText(text);
    }
    int Assignment(int key) { return rig->ProfileSection()["KeyList"][key]["Assignment"].asInt(); }
    std::vector<uint8_t> KeyMemory() { return rig->mouse->RegionBytes("keys"); }
    // Three bytes per device position: position 4 reads bytes 12 to 14.
    std::vector<uint8_t> At(const std::vector<uint8_t>& keys, int position) {
        return {keys.begin() + position * 3, keys.begin() + position * 3 + 3};
    }

    // Members are built in this order, so `host` exists when `routes` takes it; `rig` is destroyed
    // first.
    Host host;
    app::KeyRoutes routes{host};
    std::unique_ptr<devtest::MouseRig> rig;
};

}  // namespace

TEST_F(KeyRoutes, TheOnlyLeftClickCannotBeSelectedNorEverWritten) {
    // Key 0 is refused while no other key clicks left, so the selection stays at -1 and the key
    // panel stays hidden.
    routes.SelectKey(0);
    EXPECT_EQ(host.messages, QStringList{"message_text_6"});
    EXPECT_EQ(Mouse().GetSelectedKey(), -1);
    EXPECT_FALSE(Panel()->IsKeyPanelShown());
    // Key 3 gets the left button; then key 0 can be edited.
    routes.SelectKey(3);
    ASSERT_EQ(Mouse().GetSelectedKey(), 3);
    PickFunction(kc::kFnMouseButton);
    Pick("keyset_mousekey_combo", 0);
    routes.SaveKey();
    EXPECT_EQ(Assignment(3), 0x100100);
    host.messages.clear();
    routes.SelectKey(0);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(Mouse().GetSelectedKey(), 0);
    PickFunction(kc::kFnMouseButton);
    Pick("keyset_mousekey_combo", 2);
    routes.SaveKey();
    EXPECT_EQ(Assignment(0), 0x100200);
    // Now key 3 is the only one.
    routes.SelectKey(3);
    EXPECT_EQ(host.messages, QStringList{"message_text_6"});
    // The refused selection keeps key 0 selected.
    EXPECT_EQ(Mouse().GetSelectedKey(), 0);

    // A profile in which no key of the mouse clicks left is not written.
    KeyTable keys = Mouse().GetKeyAssignments();
    // Key 0 already holds 0x100200 from above, so after key 3 is changed no key in the profile
    // holds the left click.
    keys[3].current = {0x10, 0x04, 0x00};
    Mouse().Profile().SetKeyAssignments(keys);
    // The changed table is saved and loaded again, so the page works from the profile file rather
    // than from its own edit.
    ASSERT_EQ(Mouse().SaveProfile(), 1);
    ASSERT_EQ(Mouse().LoadProfile(), 1);
    const auto before = KeyMemory();
    host.messages.clear();
    routes.DownloadKeys();
    EXPECT_EQ(host.messages, QStringList{"message_text_6"});
    EXPECT_EQ(KeyMemory(), before);
}

TEST_F(KeyRoutes, DownloadWritesTheKeysAndSettlesTheButtons) {
    routes.SelectKey(4);  // back button, device position 4
    PickFunction(kc::kFnDpi);
    Pick("keyset_mousedpi_combo", 2);
    routes.SaveKey();
    EXPECT_TRUE(C("key_butt_keysave")->IsEnabled());
    EXPECT_TRUE(C("key_butt_prosave")->IsEnabled());
    routes.DownloadKeys();
    EXPECT_TRUE(host.messages.isEmpty());
    // The key at device position 4 starts at byte 12 of the key region.
    EXPECT_EQ(At(KeyMemory(), 4), (std::vector<uint8_t>{0x13, 0x03, 0x00}));
    EXPECT_FALSE(C("key_butt_keysave")->IsEnabled());
    EXPECT_FALSE(C("key_butt_keycancel")->IsEnabled());
    EXPECT_FALSE(C("key_butt_prosave")->IsEnabled());  // the mouse holds the keys
    // After a download the key's button shows it as assigned.
    EXPECT_TRUE(rig->host->Find<controls::CDeviceKeyButtonUI>("key_4")->IsAssigned());
}

TEST_F(KeyRoutes, FailuresSaySoAndChangeNothing) {
    routes.SelectKey(2);
    PickFunction(kc::kFnMedia);
    Pick("keyset_media_combo", 1);
    routes.SaveKey();
    const auto before = KeyMemory();

    // Macros beyond the memory: steps over, nothing written.
    QFile config(rig->folder.Path() + "macro.config");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"MacroInfo": [{"Guid": "big", "MacroName": "Big"}]})");
    config.close();
    QByteArray events = R"({"Events": [)";
    for (int i = 0; i < 520; ++i)
        events +=
            QByteArray(i ? "," : "") + R"({"Action": "up", "Button": 1, "Type": 1, "Delay": "1"})";
    QFile mac(rig->folder.Path() + "big.mac");
    ASSERT_TRUE(mac.open(QIODevice::WriteOnly));
    mac.write(events + "]}");
    mac.close();
    routes.SelectKey(1);
    PickFunction(kc::kFnMacro);
    Pick("keyset_macro_combo", 0);
    routes.SaveKey();
    EXPECT_EQ(Assignment(1), 0x700000);
    routes.DownloadKeys();
    // 16 + 2 + 4 + 4 x 520 = 2102 bytes: 54 over the 2048, 14 steps.
    EXPECT_EQ(host.messages, QStringList{"message_text_16:14"});
    EXPECT_EQ(KeyMemory(), before);
    // The download stopped before writing, so both save buttons stay enabled.
    EXPECT_TRUE(C("key_butt_keysave")->IsEnabled());
    EXPECT_TRUE(C("key_butt_prosave")->IsEnabled());

    // The key write fails: the mouse goes as it arrives.
    PickFunction(kc::kFnSystem);
    host.messages.clear();
    // When a sent report has 0x09 at byte 3, the virtual mouse is told to unplug after one
    // command, which makes that write fail.
    rig->device->Channel().SetTraceHook([this](bool sent, const uint8_t* report, size_t) {
        if (sent && report[3] == 0x09)
            rig->mouse->UnplugAfterCommands(1);
    });
    routes.DownloadKeys();
    // The hook is cleared at once so that later traffic goes through unchanged.
    rig->device->Channel().SetTraceHook({});
    EXPECT_EQ(host.messages, QStringList{"message_text_7"});
    EXPECT_EQ(KeyMemory(), before);
    EXPECT_TRUE(C("key_butt_prosave")->IsEnabled());

    // Cancel brings back the key's function from when it was selected.
    routes.CancelKey();
    // Key 1 held 0x100200 when it was selected, before the macro and system functions were picked.
    EXPECT_EQ(Assignment(1), 0x100200);
    EXPECT_EQ(Panel()->GetShownPage(), kc::kFnDefault);
    EXPECT_FALSE(C("key_butt_keysave")->IsEnabled());
    EXPECT_TRUE(C("key_butt_prosave")->IsEnabled());  // key 2 still differs from the mouse
}

TEST_F(KeyRoutes, ASilentReceiverMouseIsAFailure) {
    // The cable rig from SetUp is released before a receiver rig is built in its place.
    rig.reset();
    Start(true);
    rig->mouse->SetPoweredOn(false);  // the mouse behind the receiver is off
    routes.SelectKey(2);              // the page still edits the profile
    ASSERT_EQ(Mouse().GetSelectedKey(), 2);
    PickFunction(kc::kFnMouseButton);
    Pick("keyset_mousekey_combo", 4);
    routes.SaveKey();
    const auto before = KeyMemory();
    routes.DownloadKeys();
    EXPECT_EQ(host.messages, QStringList{"message_text_7"});
    EXPECT_EQ(KeyMemory(), before);
    EXPECT_TRUE(C("key_butt_prosave")->IsEnabled());
    routes.DownloadShoot();
    // The shoot download fails with the same message, which is added after the first.
    EXPECT_EQ(host.messages, (QStringList{"message_text_7", "message_text_7"}));
}

TEST_F(KeyRoutes, CapturedKeysAndChosenModifiersAreStoredAtOnce) {
    routes.SelectKey(5);
    PickFunction(kc::kFnKeyboard);
    // Shift and then A are both stored on key 5 as soon as each is captured.
    routes.CaptureKey(*Mouse().KeyPanel(), KEY_LEFTSHIFT);
    routes.CaptureKey(*Mouse().KeyPanel(), KEY_A);
    EXPECT_EQ(Assignment(5), 0x200204);
    // The chosen modifier replaces the captured Shift at once.
    routes.ModifierSelected(3);
    EXPECT_EQ(Assignment(5), 0x200404);
    // Code 0 has no row in the key table, so it is ignored and the assignment stays as it was.
    routes.CaptureKey(*Mouse().KeyPanel(), 0);  // a key without a row
    EXPECT_EQ(Assignment(5), 0x200404);
    // The input hook is switched on when the key edit gains focus and off when it loses it.
    routes.KeyEditFocus(true);
    routes.KeyEditFocus(false);
    EXPECT_EQ(host.hook, (std::vector<bool>{true, false}));
    // Typed text is stored before the key changes.
    PickFunction(kc::kFnRapidFire);
    Type("keyset_mousefire_interval_edit", QStringLiteral("5"));
    routes.SelectKey(6);
    // Selecting key 6 first stores the interval typed for key 5.
    EXPECT_EQ(Assignment(5), 0x140A02);
    // Default is stored on the mouse as well.
    routes.DefaultKey();
    EXPECT_EQ(Assignment(6), 0x130200);
}

TEST_F(KeyRoutes, ShootBulletsAreSavedAndTheImageWritten) {
    routes.SelectGun(0);
    routes.SelectBullet(2);
    Type("bullet_x_eidt", QStringLiteral("5"));
    Type("bullet_y_eidt", QStringLiteral("12"));
    Type("bullet_delay_eidt", QStringLiteral("30"));
    // Leaving the bullet edits stores the three typed values for bullet 2 of gun 0.
    routes.BulletEditLeft();
    static_cast<ui::COptionUI*>(C("bullet_x_check"))->Selected(true);
    routes.DirectionChanged(true);  // saved at once
    static_cast<ui::COptionUI*>(C("bullet_y_check"))->Selected(true);
    routes.DirectionChanged(false);
    routes.DownloadShoot();
    EXPECT_TRUE(host.messages.isEmpty());
    const auto shoot = rig->mouse->RegionBytes("shoot");
    EXPECT_EQ(shoot[0], 0xAA);
    EXPECT_EQ(shoot[1], 0x55);
    // Bytes 2 and 3 hold a little-endian 16-bit value.
    EXPECT_EQ(shoot[2] | shoot[3] << 8, 2920);
    // Gun 0 starts at 24: count, 2 zero bytes, then bullet 2's six events
    // from event 12.
    const std::size_t at = 24 + 4 + 12 * 4;
    // The typed x of 5, delay of 30 and y of 12 appear at bytes 8, 12 and 15 of these 24.
    const std::vector<uint8_t> expected = {10, 0, 0x81, 1,  0, 0, 0x01, 1, 5, 0, 0x84, 5,
                                           30, 0, 0x85, 12, 0, 0, 0x84, 0, 0, 0, 0x85, 0};
    EXPECT_EQ(std::vector<uint8_t>(shoot.begin() + at, shoot.begin() + at + 24), expected);
    routes.SelectBullet(40);
    // An index of 40 is expected to show as 30 in the index label.
    EXPECT_EQ(C("bullet_select_index")->GetText(), QStringLiteral("30"));

    // Files: import and export by the dialogs; a hostile file says so.
    QTemporaryDir dir;
    // The chosen path has no extension, and the file is expected to be written with ".shoot"
    // added.
    host.file = dir.filePath(QStringLiteral("out"));
    routes.ExportGun();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.shoot"))));
    host.file = dir.filePath(QStringLiteral("bad.shoot"));
    QFile bad(host.file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A bare JSON array is expected to be refused on import.
    bad.write("[]");
    bad.close();
    routes.ImportGun();
    EXPECT_EQ(host.messages, QStringList{"shoot_import_invalid"});
    host.file.clear();  // cancelled
    routes.ImportGun();
    // The cancelled import adds no message, so only the earlier one remains.
    EXPECT_EQ(host.messages.size(), 1);
}
