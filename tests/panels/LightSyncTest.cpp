// Synchronised lighting: the shared effects map through each family's
// supported list onto the lines of the layout tables that offer sync, and
// starting it puts every connected device on the effect with the active
// device's brightness, speed, direction and colour, each keeping its own
// zone sub-mode and custom group.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "devices/LightPresets.h"
#include "devices/mousepad/VelmoraMousePadDevice.h"
#include "panels/LightEdits.h"
#include "panels/LightLayout.h"
#include "panels/LightSync.h"

using namespace panels;

namespace {

devices::LightPresetLists ShippedPresets(int presetSet) {
    return devices::ReadLightPresets(
        QString(), platform::GetDefaultDataFolder() + QStringLiteral("default_light.json"),
        QString(), presetSet);
}

// Family and its preset set, as the model table gives them.
const std::pair<int, int> kFamilies[] = {
    {kFamilyKeyboard, 0}, {kFamilyMouse, 1}, {kFamilyMousepad, 2}, {kFamilyHeadset, 3}};

TEST(SharedEffects, MapThroughEachListOntoLinesThatOfferSync) {
    for (const auto& [family, set] : kFamilies) {
        const devices::LightPresetLists presets = ShippedPresets(set);
        ASSERT_FALSE(presets.effectIds.empty()) << family;
        for (int e = 0; e < kSharedEffectCount; ++e) {
            const SharedEffect effect = SharedEffect(e);
            const int index = EffectIndexFor(family, presets, effect);
            ASSERT_GE(index, 0) << "family " << family << " effect " << e;
            EXPECT_EQ(SharedEffectOf(family, presets, index), effect);
            const auto line = LightLayoutFor(family, index);
            ASSERT_TRUE(line.has_value());
            // The mouse never offers the button; the others offer it on
            // exactly these lines.
            EXPECT_EQ(line->sync, family != kFamilyMouse)
                << "family " << family << " effect " << e << " index " << index;
        }
    }
}

TEST(SharedEffects, TheListDecidesNotThePosition) {
    devices::LightPresetLists presets;
    presets.effectIds = {9, 8, 2, 7};  // breathing (id 2) at index 2, off (id 8) at 1
    EXPECT_EQ(EffectIndexFor(kFamilyMousepad, presets, SharedEffect::Breathing), 2);
    EXPECT_EQ(EffectIndexFor(kFamilyMousepad, presets, SharedEffect::Off), 1);
    EXPECT_EQ(EffectIndexFor(kFamilyMousepad, presets, SharedEffect::Steady), -1);
    EXPECT_EQ(SharedEffectOf(kFamilyMousepad, presets, 1), SharedEffect::Off);
    EXPECT_EQ(SharedEffectOf(kFamilyMousepad, presets, 0), std::nullopt) << "id 9";
    EXPECT_EQ(SharedEffectOf(kFamilyMousepad, presets, 4), std::nullopt) << "past the list";
    EXPECT_EQ(SharedEffectOf(4, presets, 2), std::nullopt) << "no such family";
    // A keyboard on steady (6) puts mice and mousepads on steady (3); its
    // effect 7 has no counterpart.
    const auto keyboard = ShippedPresets(0);
    const auto steady = SharedEffectOf(kFamilyKeyboard, keyboard, 6);
    ASSERT_EQ(steady, SharedEffect::Steady);
    EXPECT_EQ(EffectIndexFor(kFamilyMouse, ShippedPresets(1), *steady), 3);
    EXPECT_EQ(EffectIndexFor(kFamilyMousepad, ShippedPresets(2), *steady), 3);
    EXPECT_EQ(SharedEffectOf(kFamilyKeyboard, keyboard, 7), std::nullopt);
}

// A mouse page and a mousepad page, each with its lighting panel, on one
// window, with virtual devices behind them.
class Synchronising : public ::testing::Test {
protected:
    void SetUp() override {
        paneltest::EnsureRegistered();
        ASSERT_TRUE(paneltest::UseSkinLanguage("en"));
        QString pages = QStringLiteral("<HorizontalLayout>") + devtest::MousePageXml();
        pages.insert(pages.lastIndexOf(QLatin1String("</")),
                     QStringLiteral("<LightSetControlUI/>"));
        pages += QStringLiteral(
            "<Include source=\"XML/DeviceXml/mousepaddevice.xml\"/>"
            "</HorizontalLayout>");
        host = std::make_unique<uitest::Host>(pages, QSize(1600, 700), 96, &callback);
        for (QWidget* w : host->root->findChildren<QWidget*>()) {
            if (auto* m = dynamic_cast<devices::CVelmoraMouseDevice*>(w))
                mouse = m;
            if (auto* p = dynamic_cast<devices::CVelmoraMousePadDevice*>(w))
                pad = p;
        }
        ASSERT_TRUE(mouse && pad);
        devtest::ConfigureMouse(*mouse, mouseFolder.name);
        pad->SetPageXmlPath(QStringLiteral("XML\\DeviceXml\\mousepaddevice.xml"));
        pad->SetLightCount(15);
        pad->SetDeviceFolderName(padFolder.name);
        pad->SetIdentity(hid::SupportedDeviceTable()[8]);
        pad->SetPresetSetIndex(2);
        pad->SetModelFileStem(QStringLiteral("brixel_light"));
        pad->InitPage();
        ASSERT_NE(LightPanelOf(*mouse), nullptr);
        ASSERT_NE(LightPanelOf(*pad), nullptr);
    }
    void ConnectBoth() {
        ASSERT_EQ(mouse->OpenConnection(devtest::kMouseCable, false), 1);
        ASSERT_EQ(mouse->OnDeviceOpened(), devices::kDone);
        ASSERT_EQ(pad->OpenConnection("sim:mousepad/cable?vid_320f&pid_1004&mi_01&col04", false),
                  1);
        ASSERT_EQ(pad->OnDeviceOpened(), devices::kDone);
    }
    uint8_t Block(sim::DeviceKind kind, int byte) const {
        return bus->Device(kind)->RegionBytes(QStringLiteral("settings"))[std::size_t(byte)];
    }

    devtest::UserFolder mouseFolder;
    struct PadFolder {
        QString name = QStringLiteral("MousePad");
        PadFolder() { QDir(platform::GetUserDataRoot() + name).removeRecursively(); }
        ~PadFolder() { QDir(platform::GetUserDataRoot() + name).removeRecursively(); }
    } padFolder;
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mouse, sim::Model::Mousepad})};
    paneltest::PageCallback callback;
    std::unique_ptr<uitest::Host> host;
    devices::CVelmoraMouseDevice* mouse = nullptr;
    devices::CVelmoraMousePadDevice* pad = nullptr;
};

TEST_F(Synchronising, EveryConnectedDeviceTakesTheSharedEffectAndKeepsItsOwnModes) {
    ConnectBoth();
    // The mouse has a zone sub-mode and custom group of its own.
    devices::LightWords own = mouse->GetLightParams();
    own[2] = 3u << 24;
    own[3] = 0x0102;
    mouse->SetLightParams(own);
    // The mousepad breathes in 30/60/90, brightness 3, speed 1, direction 1.
    EffectSelected(*pad, 2);
    ColourChosen(*pad, OpaqueColour(30, 60, 90), false);
    pad->SetLightParams(
        {2 | 3 << 8 | 1 << 16 | 1u << 24, 0 | 30 << 8 | 60 << 16 | 90u << 24, 0, 0});

    const auto shared = StartSynchronisedLighting(*pad, {mouse, pad});
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(*shared, (SharedLightState{SharedEffect::Breathing, 3, 1, 1, 0, 30, 60, 90}));
    for (devices::CVelmoraUSBDevice* d : {static_cast<devices::CVelmoraUSBDevice*>(mouse),
                                          static_cast<devices::CVelmoraUSBDevice*>(pad)}) {
        SCOPED_TRACE(d->GetClass().toStdString());
        EXPECT_TRUE(d->Channel().SyncLighting());
        const devices::LightWords w = d->GetLightParams();
        EXPECT_EQ(w[0], 2u | 3u << 8 | 1u << 16 | 1u << 24);
        EXPECT_EQ(w[1], 0u | 30u << 8 | 60u << 16 | 90u << 24);
        EXPECT_EQ(LightPanelOf(*d)->GetSelectedEffect(), 2);
        EXPECT_EQ(LightPanelOf(*d)->GetColorText(CLightControlUI::kBlue), "90");
        EXPECT_EQ(
            profiles::readjsonFile(d->GetProfilePath())["Device"][0]["LightInfo"]["Red"].asInt(),
            30);
    }
    EXPECT_EQ(mouse->GetLightParams()[2], 3u << 24) << "its own zone sub-mode";
    EXPECT_EQ(mouse->GetLightParams()[3], 0x0102u) << "its own custom group";
    // Both devices were written: breathing is id 2 in both lists.
    EXPECT_EQ(Block(sim::DeviceKind::Mouse, 1), 2);
    EXPECT_EQ(Block(sim::DeviceKind::Mouse, 6), 30);
    EXPECT_EQ(Block(sim::DeviceKind::Mousepad, 1), 2);
    EXPECT_EQ(Block(sim::DeviceKind::Mousepad, 8), 90);
    // An edit on one device takes it out again.
    BrightnessChanged(*mouse);
    EXPECT_FALSE(mouse->Channel().SyncLighting());
    EXPECT_TRUE(pad->Channel().SyncLighting());
}

TEST_F(Synchronising, AnEffectWithoutCounterpartOrAClosedDeviceChangesNothing) {
    ConnectBoth();
    EffectSelected(*pad, 0);  // wave: not shared
    const devices::LightWords mouseBefore = mouse->GetLightParams();
    EXPECT_EQ(StartSynchronisedLighting(*pad, {mouse, pad}), std::nullopt);
    EXPECT_EQ(mouse->GetLightParams(), mouseBefore);
    EXPECT_FALSE(mouse->Channel().SyncLighting());

    EffectSelected(*pad, 3);  // steady
    mouse->CloseConnection();
    ASSERT_TRUE(StartSynchronisedLighting(*pad, {mouse, pad}).has_value());
    EXPECT_EQ(mouse->GetLightParams(), mouseBefore) << "its channel is closed";
    EXPECT_FALSE(mouse->Channel().SyncLighting());
    EXPECT_TRUE(pad->Channel().SyncLighting());
}

}  // namespace
