// The feature panels of the mouse page in the real window, used as a person
// does: the profile panel's rows and its delayed switch, the lighting panel
// and the palette, synchronised lighting with the mousepad, the key panel
// and the recoil pattern panel. The virtual devices' memory and the profile
// files show what reached them.
#include "DeviceWindowFixture.h"

#include "app/MainMessages.h"
#include "app/MainRouteActions.h"
#include "panels/DeviceProfileUI.h"
#include "panels/KeyActionCodes.h"
#include "panels/LightSync.h"
#include "ui/UICombo.h"

#include <QTemporaryDir>

using namespace devwin;
namespace kc = panels::keycodes;

namespace {

class PanelsEndToEnd : public DeviceWindowTest {
protected:
    void Start(const std::vector<sim::Model>& models) {
        Plug(models);
        Open();
        ASSERT_TRUE(WaitMouseReady());
        mouse = MousePage();
        Click(window->GetPaintManager().FindSubControlByName(EntryOf(mouse), "device_select"));
    }
    // Controls of the mouse page (the keyboard page has its own copies).
    ui::CControlUI* On(const char* name) {
        return mouse->FindPageControl(QString::fromLatin1(name));
    }
    template <class T>
    T* OnAs(const char* name) {
        return dynamic_cast<T*>(On(name));
    }
    devices::IProfilePanel& Profiles() { return *mouse->GetProfilePanel(); }
    // A combo row chosen as the drop-down does it (with its notification).
    void Pick(const char* combo, int row) {
        auto* c = OnAs<ui::CComboUI>(combo);
        ASSERT_TRUE(c) << combo;
        ASSERT_TRUE(c->SelectItem(row, false, true)) << combo << " " << row;
    }
    void PickFunction(int function) {
        auto* combo = OnAs<ui::CComboUI>("keyset_function_combo");
        ASSERT_TRUE(combo);
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemAt(i)->GetUserData().toInt() == function) {
                Pick("keyset_function_combo", i);
                return;
            }
        FAIL() << "no function " << function;
    }
    void OpenProfileMenu() {
        if (!Profiles().IsProfileMenuShown())
            Click(On("profile_fun_spread_btn"));
        ASSERT_TRUE(Profiles().IsProfileMenuShown());
    }
    int StageZeroDpi() {
        const auto block = MouseBlock();
        return block[16] | block[17] << 8;
    }
    std::vector<uint8_t> Bytes(const std::vector<uint8_t>& all, std::size_t at, std::size_t n) {
        return {all.begin() + at, all.begin() + at + n};
    }
    Json::Value Light() { return MouseProfile()["LightInfo"]; }
    int SteadyRow(devices::CVelmoraUSBDevice* d, int family) {
        return panels::EffectIndexFor(family, d->GetPresetLists(), panels::SharedEffect::Steady);
    }

    devices::CVelmoraMouseDevice* mouse = nullptr;
};

}  // namespace

TEST_F(PanelsEndToEnd, TheComboSwitchesProfilesAndTheLastChoiceReachesTheMouse) {
    Start({sim::Model::Mouse});
    OpenProfileMenu();
    Click(On("device_add_btn"));
    EXPECT_EQ(messages, QStringList{"message_text_27"});
    ASSERT_EQ(Profiles().GetProfileCount(), 2);
    ASSERT_EQ(Profiles().GetSelectedProfile(), 1);
    EXPECT_EQ(mouse->GetProfileName(), Profiles().GetCurrentProfileUUID());
    // The new profile gets a stage 0 of its own, the first keeps the
    // template's.
    ASSERT_GE(mouse->StoreDpiIndex(0, 40), 0);
    mouse->SaveProfile();
    const int firstDpi = profiles::readjsonFile(
                             QFileInfo(mouse->GetProfilePath()).path() + "/" +
                             QFileInfo(Profiles().GetProfilePathAt(0))
                                 .fileName())["Device"][0]["DPIStages"]["StageDPIs"][0]["StageDPIX"]
                             .asInt();
    ASSERT_NE(firstDpi, 40);

    // Three choices within the timer's time: only the last is applied.
    Pick("device_profile_combo", 0);
    Pick("device_profile_combo", 1);
    Pick("device_profile_combo", 0);
    EXPECT_TRUE(window->HasTimer(app::kTimerItemSelect));
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !window->HasTimer(app::kTimerItemSelect); }));
    EXPECT_EQ(mouse->GetProfileName(), Profiles().GetCurrentProfileUUID());
    EXPECT_EQ(Profiles().GetSelectedProfile(), 0);
    EXPECT_TRUE(WaitBlock([&](const std::vector<uint8_t>&) { return StageZeroDpi() == firstDpi; }));

    Pick("device_profile_combo", 1);
    EXPECT_TRUE(WaitBlock([&](const std::vector<uint8_t>&) { return StageZeroDpi() == 40; }));
    EXPECT_EQ(messages, QStringList{"message_text_27"});
}

TEST_F(PanelsEndToEnd, RenameExportImportAndDeleteThroughTheRows) {
    Start({sim::Model::Mouse});
    OnAs<ui::CEditUI>("device_profile_name_edit")->SetText(QStringLiteral("Work"));
    Click(On("device_profile_edit_save_btn"));
    EXPECT_EQ(Profiles().GetSelectedProfileName(), QStringLiteral("Work"));
    EXPECT_EQ(OnAs<ui::CComboUI>("device_profile_combo")->GetText(), QStringLiteral("Work"));
    OpenProfileMenu();

    QTemporaryDir dir;
    files->saveAnswer = dir.filePath(QStringLiteral("work.json"));
    Click(On("device_export_btn"));
    const Json::Value exported = profiles::readjsonFile(files->saveAnswer);
    ASSERT_TRUE(exported.isObject());
    EXPECT_EQ(exported["profilename"].asString(), "Work");

    files->openAnswer = files->saveAnswer;
    Click(On("device_import_btn"));
    ASSERT_EQ(Profiles().GetProfileCount(), 2);
    files->openAnswer.clear();  // cancelled
    Click(On("device_import_btn"));
    EXPECT_EQ(Profiles().GetProfileCount(), 2);

    // A hostile file is refused with its message.
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[1, 2");
    f.close();
    files->openAnswer = bad;
    messages.clear();
    Click(On("device_import_btn"));
    EXPECT_EQ(Profiles().GetProfileCount(), 2);
    EXPECT_EQ(messages.size(), 1);

    // Delete: Cancel keeps it, OK removes it and the mouse follows the
    // profile now selected.
    messageAnswer = 0;
    Click(On("device_sub_btn"));
    EXPECT_EQ(Profiles().GetProfileCount(), 2);
    messageAnswer = 1;
    Click(On("device_sub_btn"));
    EXPECT_EQ(Profiles().GetProfileCount(), 1);
    EXPECT_EQ(mouse->GetProfileName(), Profiles().GetCurrentProfileUUID());
    EXPECT_TRUE(QFile::exists(mouse->GetProfilePath()));
}

TEST_F(PanelsEndToEnd, EffectAndColourReachTheMouseAndTheProfile) {
    Start({sim::Model::Mouse});
    Click(On("deng_Op_tab"));
    const int steady = SteadyRow(mouse, hid::kMouseWired);
    ASSERT_GE(steady, 0);
    Pick("light_combo_modeSelect", steady);
    const int steadyId = panels::SharedEffectId(hid::kMouseWired, panels::SharedEffect::Steady);
    EXPECT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) { return b[1] == steadyId; }));
    EXPECT_EQ(Light()["SelectItem"].asInt(), steady);

    // A colour chosen in the palette is written; a closed palette changes
    // nothing.
    chosenLightColour = app::ColourChoice{qRgb(0x12, 0x34, 0x56), false};
    Click(On("deng_colordp_btn"));
    EXPECT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) {
        return Bytes(b, 5, 4) == std::vector<uint8_t>{0, 0x12, 0x34, 0x56};
    }));
    EXPECT_EQ(Light()["Red"].asInt(), 0x12);
    EXPECT_EQ(Light()["Blue"].asInt(), 0x56);
    chosenLightColour.reset();
    Click(On("deng_colordp_btn"));
    QTest::qWait(50);
    EXPECT_EQ(Bytes(MouseBlock(), 6, 3), (std::vector<uint8_t>{0x12, 0x34, 0x56}));

    // A preset swatch: the block and the profile agree on the new colour.
    Click(On("color_option_2"));
    EXPECT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) {
        return Bytes(b, 6, 3) != std::vector<uint8_t>{0x12, 0x34, 0x56};
    }));
    const auto block = MouseBlock();
    EXPECT_EQ(Light()["Red"].asInt(), block[6]);
    EXPECT_EQ(Light()["Green"].asInt(), block[7]);
    EXPECT_EQ(Light()["Blue"].asInt(), block[8]);
}

TEST_F(PanelsEndToEnd, SynchronisedLightingCarriesTheEffectToTheMouse) {
    Start({sim::Model::Mouse, sim::Model::Mousepad});
    devices::CVelmoraUSBDevice* pad = nullptr;
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        pad = Page(hid::kMousepad);
        return pad && EntryOf(pad)->IsConnected() && pad->IsLightThreadRunning();
    }));
    // The mousepad writes only once it has read its own settings.
    QTest::qWait(700);
    ASSERT_TRUE(List().IsSynchroAvailable());
    auto onPad = [&](const char* name) { return pad->FindPageControl(QString::fromLatin1(name)); };
    // Each page's profile panel has its own function tabs.
    Click(On("key_Op_tab"));
    Click(window->GetPaintManager().FindSubControlByName(EntryOf(pad), "device_select"));
    ASSERT_TRUE(onPad("DeviceProfileItem") && onPad("deng_Op_tab")->IsVisible());
    Click(onPad("deng_Op_tab"));
    EXPECT_TRUE(OnAs<ui::COptionUI>("key_Op_tab")->IsSelected());
    ui::CControlUI* sync = onPad("deng_same_mode");
    auto* effects = dynamic_cast<ui::CComboUI*>(onPad("light_combo_modeSelect"));
    ASSERT_TRUE(sync && effects);
    ASSERT_TRUE(effects->SelectItem(SteadyRow(pad, hid::kMousepad), false, true));
    chosenLightColour = app::ColourChoice{qRgb(0x40, 0x80, 0xC0), false};
    Click(onPad("deng_colordp_btn"));
    // Steady is one of the shared effects: the panel offers them.
    ASSERT_TRUE(sync->IsVisible());
    Click(sync);

    EXPECT_TRUE(pad->Channel().SyncLighting());
    EXPECT_TRUE(mouse->Channel().SyncLighting());
    EXPECT_EQ(window->Devices().SyncState().Get().effect, panels::SharedEffect::Steady);
    EXPECT_EQ(int(mouse->GetLightParams()[0] & 0xFF), SteadyRow(mouse, hid::kMouseWired));
    const int mouseSteady = panels::SharedEffectId(hid::kMouseWired, panels::SharedEffect::Steady);
    EXPECT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) {
        return b[1] == mouseSteady && Bytes(b, 6, 3) == std::vector<uint8_t>{0x40, 0x80, 0xC0};
    }));
    EXPECT_EQ(Light()["SelectItem"].asInt(), SteadyRow(mouse, hid::kMouseWired));

    // An edit on the mousepad takes it out of synchronised lighting.
    Click(onPad("color_option_1"));
    EXPECT_FALSE(pad->Channel().SyncLighting());
    EXPECT_TRUE(mouse->Channel().SyncLighting());
}

TEST_F(PanelsEndToEnd, KeyAssignmentsAreDownloadedAndTheOnlyLeftClickIsKept) {
    Start({sim::Model::Mouse});
    Click(On("key_Op_tab"));
    Click(On("key_0"));
    EXPECT_EQ(messages, QStringList{"message_text_6"});
    EXPECT_EQ(mouse->GetSelectedKey(), -1);

    messages.clear();
    Click(On("key_4"));
    ASSERT_EQ(mouse->GetSelectedKey(), 4);
    ASSERT_TRUE(On("keyset_layout")->IsVisible());
    PickFunction(kc::kFnDpi);
    Pick("keyset_mousedpi_combo", 2);
    EXPECT_TRUE(On("key_butt_prosave")->IsEnabled());
    Click(On("key_butt_prosave"));
    EXPECT_TRUE(messages.isEmpty());
    const auto keys = Virtual(sim::DeviceKind::Mouse)->RegionBytes(QStringLiteral("keys"));
    EXPECT_EQ(Bytes(keys, 4 * 3, 3), (std::vector<uint8_t>{0x13, 0x03, 0x00}));
    EXPECT_FALSE(On("key_butt_prosave")->IsEnabled());

    // A profile switch starts the key panel over.
    OpenProfileMenu();
    Click(On("device_add_btn"));
    EXPECT_FALSE(On("keyset_layout")->IsVisible());
    EXPECT_FALSE(On("key_butt_keysave")->IsEnabled());
}

TEST_F(PanelsEndToEnd, ABulletEditedOnTheShootPanelIsDownloaded) {
    Start({sim::Model::Mouse});
    Click(On("key_Op_tab"));
    Click(On("key_4"));
    PickFunction(kc::kFnGunKey);
    Click(On("keyset_shoot_edit_btn"));
    auto* pages = OnAs<ui::CTabLayoutUI>("device_key_function_switch");
    ASSERT_EQ(pages->GetCurSel(), 2);
    ASSERT_TRUE(On("ShootControlItem")->IsVisible());

    Click(On("bullet_op_2"));
    OnAs<ui::CEditUI>("bullet_x_eidt")->GetLineEdit()->setText(QStringLiteral("5"));
    OnAs<ui::CEditUI>("bullet_y_eidt")->GetLineEdit()->setText(QStringLiteral("12"));
    OnAs<ui::CEditUI>("bullet_delay_eidt")->GetLineEdit()->setText(QStringLiteral("30"));
    // Both pulls in their second direction.
    for (const char* direction : {"bullet_x_check", "bullet_y_check"})
        if (!OnAs<ui::COptionUI>(direction)->IsSelected())
            Click(On(direction));
    Click(On("shootdate_save_btn"));
    EXPECT_TRUE(messages.isEmpty());
    const auto shoot = Virtual(sim::DeviceKind::Mouse)->RegionBytes(QStringLiteral("shoot"));
    EXPECT_EQ(shoot[2] | shoot[3] << 8, 2920);
    // Gun 0 starts at 24: count, two zero bytes, then bullet 2's six
    // events from event 12.
    const std::size_t at = 24 + 4 + 12 * 4;
    const std::vector<uint8_t> expected = {10, 0, 0x81, 1,  0, 0, 0x01, 1, 5, 0, 0x84, 5,
                                           30, 0, 0x85, 12, 0, 0, 0x84, 0, 0, 0, 0x85, 0};
    EXPECT_EQ(Bytes(shoot, at, 24), expected);

    Click(On("shoot_back_btn"));
    EXPECT_EQ(pages->GetCurSel(), 1);
}
