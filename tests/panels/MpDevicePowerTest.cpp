// The power panel: status records shown on the level text, ring, charging
// picture, wireless logo and phone picture.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "UiTestSupport.h"
#include "controls/CircleProgressUI.h"
#include "controls/CustomControls.h"
#include "panels/MpDevicePowerUI.h"

namespace {

using panels::CMpDevicePowerUI;

// The static local's lambda runs once per process, so every fixture and test can call this and
// registration still happens only once.
void EnsureRegistered() {
    static const bool done = [] {
        controls::RegisterCustomControls();
        panels::RegisterMpDevicePower();
        return true;
    }();
    (void)done;
}

// The panel built from the program's own skin file.
struct PowerFixture {
    // The type is passed to SetDeviceType with a second argument of 0. If the skin's root is not
    // the power panel, panel stays null, and each test asserts on it before use.
    explicit PowerFixture(int type) {
        EnsureRegistered();
        // The resource path is set before the host is built, so the skin file is read from the
        // source tree and not from an installed copy.
        ui::CPaintManagerUI::SetResourcePath(QStringLiteral(NUVARO_SOURCE_DIR "/resources/skin/"));
        host = std::make_unique<uitest::Host>(
            QStringLiteral("XML/CustomControlXML/MpDevicePower.xml"), QSize(200, 60));
        panel = dynamic_cast<CMpDevicePowerUI*>(host->root);
        if (panel)
            panel->SetDeviceType(type, 0);
    }
    // Returns null when no control has that name.
    ui::CControlUI* C(const char* name) const { return host->Find(QString::fromLatin1(name)); }
    controls::CCircleProgressUI* Ring() const {
        return host->Find<controls::CCircleProgressUI>(QStringLiteral("device_Power_progress"));
    }
    // The vector is taken by value so its bytes outlive the call. An empty vector passes size 0,
    // which is the "empty record" case.
    void Show(std::vector<std::uint8_t> bytes) { panel->SetPowerState(bytes.data(), bytes.size()); }

    std::unique_ptr<uitest::Host> host;
    CMpDevicePowerUI* panel = nullptr;
};

TEST(MpDevicePower, BuiltFromItsSkinFile) {
    PowerFixture f(2);
    ASSERT_NE(f.panel, nullptr);
    EXPECT_EQ(f.panel->GetClass(), QStringLiteral("MpDevicePower"));
    for (const char* name : {"device_power_Layout", "device_power_value", "device_wuxian_logo",
                             "device_Power_progress", "device_power_status", "device_phone_type"})
        EXPECT_NE(f.C(name), nullptr) << name;
    EXPECT_NE(f.Ring(), nullptr);
    EXPECT_EQ(f.panel->GetDeviceType(), 2);
}

// In one record the level appears as "N%" and as a ring value of 100 minus the level. For example,
// 57 shows "57%" with a ring of 43. A level of 200 is capped at 100, so it shows "100%" with a
// ring of 0.
struct StateCase {
    const char* what;
    int type;
    std::vector<std::uint8_t> bytes;
    QString text;
    int ringValue;
    bool ringVisible;
    QString statusImage;
    // The logo starts hidden, so 0 and -1 both expect it hidden. The difference is whether the
    // record is expected to touch the logo at all.
    int logo;            // 1 shown, 0 hidden, -1 unchanged (starts hidden)
    QString phoneImage;  // empty: unchanged
};

class PowerState : public ::testing::TestWithParam<StateCase> {};

// The status pictures a record can set; the "unknown charging state" case expects none of them.
const QString kPowered = QStringLiteral("file='power/powered.png'");
const QString kPowering = QStringLiteral("file='power/powering.png'");
const QString kPower = QStringLiteral("file='power/power.png'");
const QString kStart = kPowered;  // the skin's first picture

TEST_P(PowerState, ShowsTheRecord) {
    const StateCase c = GetParam();
    PowerFixture f(c.type);
    ASSERT_NE(f.panel, nullptr);
    // The phone picture is read before any record is shown, so a case with an empty phoneImage is
    // compared against the skin's own picture.
    const QString phoneBefore = f.C("device_phone_type")->GetBkImage();
    // Start from a hidden ring and a foreign status picture, so "unchanged"
    // is visible.
    f.Ring()->SetVisible(false);
    f.C("device_power_status")->SetBkImage(QStringLiteral("none.png"));
    f.Show(c.bytes);
    EXPECT_EQ(f.C("device_power_value")->GetText(), c.text) << c.what;
    EXPECT_EQ(f.Ring()->GetValue(), c.ringValue) << c.what;
    EXPECT_EQ(f.Ring()->IsOwnVisible(), c.ringVisible) << c.what;
    EXPECT_EQ(f.C("device_power_status")->GetBkImage(), c.statusImage) << c.what;
    const bool logoShown = c.logo == 1;  // -1: unchanged from the skin's hidden logo
    EXPECT_EQ(f.C("device_wuxian_logo")->IsOwnVisible(), logoShown) << c.what;
    EXPECT_EQ(f.C("device_phone_type")->GetBkImage(),
              c.phoneImage.isEmpty() ? phoneBefore : c.phoneImage)
        << c.what;
}

const QString kNoPhone = QStringLiteral("file='power/Phone_type_no_device.png'");

// Each record is at most six bytes, and the first byte is the level. Missing bytes read as zero:
// the one-byte record {64} behaves like {64,0,0,0,0,0}, and the empty record shows "0%" with a
// full ring of 100.
INSTANTIATE_TEST_SUITE_P(
    Records, PowerState,
    ::testing::Values(
        StateCase{
            "wired mouse on battery", 2, {57, 0, 0, 0, 0, 0}, "57%", 43, true, kPowered, 0, {}},
        StateCase{"full mouse", 2, {100, 2, 0, 1, 0, 0}, "100%", 0, true, kPower, 1, {}},
        StateCase{"wireless mouse charging hides the ring",
                  2,
                  {30, 1, 0, 1, 0, 2},
                  "30%",
                  70,
                  false,
                  kPowering,
                  1,
                  {}},
        StateCase{"wired mouse charging keeps it",
                  2,
                  {30, 1, 0, 0, 0, 0},
                  "30%",
                  70,
                  true,
                  kPowering,
                  0,
                  {}},
        StateCase{"wireless keyboard", 1, {80, 0, 0, 1, 0, 0}, "80%", 20, true, kPowered, 1, {}},
        StateCase{"unknown charging state changes text, ring value, logo only",
                  1,
                  {40, 3, 0, 1, 0, 0},
                  "40%",
                  60,
                  false,
                  "none.png",
                  1,
                  {}},
        StateCase{"headset never touches the logo",
                  7,
                  {10, 0, 0, 1, 0, 0},
                  "10%",
                  90,
                  true,
                  kPowered,
                  -1,
                  {}},
        StateCase{
            "mousepad, no phone", 3, {90, 2, 0, 1, 0, 0}, "90%", 10, true, kPower, -1, kNoPhone},
        StateCase{"mousepad, first phone",
                  3,
                  {90, 1, 0, 0, 0, 1},
                  "90%",
                  10,
                  true,
                  kPowering,
                  -1,
                  "file='power/Phone_type_iphone.png'"},
        StateCase{"mousepad, second phone",
                  3,
                  {90, 0, 0, 0, 0, 2},
                  "90%",
                  10,
                  true,
                  kPowered,
                  -1,
                  "file='power/Phone_type_samsung.png'"},
        StateCase{"mousepad, other phone",
                  3,
                  {90, 0, 0, 0, 0, 3},
                  "90%",
                  10,
                  true,
                  kPowered,
                  -1,
                  "file='power/Phone_type_other.png'"},
        StateCase{"mousepad, unknown phone byte",
                  3,
                  {90, 0, 0, 0, 0, 9},
                  "90%",
                  10,
                  true,
                  kPowered,
                  -1,
                  kNoPhone},
        StateCase{"short record reads zeros", 3, {64}, "64%", 36, true, kPowered, -1, kNoPhone},
        StateCase{"empty record", 2, {}, "0%", 100, true, kPowered, 0, {}},
        StateCase{"level above 100 shows as full",
                  2,
                  {200, 0, 0, 0, 0, 0},
                  "100%",
                  0,
                  true,
                  kPowered,
                  0,
                  {}}));

// Levels of 15 and below turn the ring's background and the level text to the danger colour; 16
// keeps the skin's colours. The last case, 100, follows 0 and checks that the skin's colours come
// back.
TEST(MpDevicePower, LowBatteryShowsInTheDangerColour) {
    PowerFixture f(2);
    ASSERT_NE(f.panel, nullptr);
    const ui::DWORD ring = f.Ring()->GetBkColor();
    const ui::DWORD level = f.C("device_power_value")->GetTextColor();
    // If the skin already used the danger colour, this test could not tell low from normal, so it
    // stops here.
    ASSERT_NE(ring, CMpDevicePowerUI::kDangerColour);
    const struct {
        std::uint8_t level;
        bool low;
    } cases[] = {{57, false}, {16, false}, {15, true}, {3, true}, {0, true}, {100, false}};
    for (const auto& c : cases) {
        f.Show({c.level, 0, 0, 0, 0, 0});
        EXPECT_EQ(f.Ring()->GetBkColor(), c.low ? CMpDevicePowerUI::kDangerColour : ring)
            << int(c.level);
        EXPECT_EQ(f.C("device_power_value")->GetTextColor(),
                  c.low ? CMpDevicePowerUI::kDangerColour : level)
            << int(c.level);
    }
}

// Byte 5 of a mousepad record picks the phone, and the tooltip is the chosen picture's file stem.
// A null pointer with a nonzero size is read as all zeros, so the tooltip falls back to the
// no-device stem.
TEST(MpDevicePower, PhoneTooltipAndLongRecords) {
    PowerFixture f(3);
    ASSERT_NE(f.panel, nullptr);
    std::vector<std::uint8_t> longRecord(1000, 0);
    longRecord[0] = 12;
    longRecord[5] = 1;
    f.Show(longRecord);  // only the first 64 bytes are read
    EXPECT_EQ(f.C("device_power_value")->GetText(), QStringLiteral("12%"));
    EXPECT_EQ(f.C("device_phone_type")->GetToolTip(), QStringLiteral("Phone_type_iphone"));
    f.panel->SetPowerState(nullptr, 6);  // no bytes at all: zeros
    EXPECT_EQ(f.C("device_power_value")->GetText(), QStringLiteral("0%"));
    EXPECT_EQ(f.C("device_phone_type")->GetToolTip(), QStringLiteral("Phone_type_no_device"));
}

// Each pass renames one named control. A record then changes nothing that is still present: no
// picture, no tooltip, the text stays "x" and the ring stays at 7.
TEST(MpDevicePower, PanelMissingAControlChangesNothing) {
    EnsureRegistered();
    for (const char* missing : {"device_power_value", "device_wuxian_logo", "device_Power_progress",
                                "device_power_status", "device_phone_type"}) {
        QString xml = QStringLiteral(
            "<CMpDevicePowerUI name=\"p\"><HorizontalLayout name=\"device_power_Layout\">"
            "<CCircleProgressUI name=\"device_Power_progress\" value=\"7\"/><Text "
            "name=\"device_power_value\" text=\"x\"/>"
            "<Control name=\"device_power_status\"/><Control name=\"device_wuxian_logo\"/>"
            "<Control name=\"device_phone_type\"/></HorizontalLayout></CMpDevicePowerUI>");
        // Only the quoted attribute value is replaced, so a name that is part of a longer name is
        // left alone.
        xml.replace(QStringLiteral("\"%1\"").arg(QLatin1String(missing)),
                    QStringLiteral("\"renamed\""));
        uitest::Host host(xml, QSize(200, 40));
        auto* panel = dynamic_cast<CMpDevicePowerUI*>(host.root);
        ASSERT_NE(panel, nullptr);
        panel->SetDeviceType(3, 0);
        const std::array<std::uint8_t, 6> record{50, 2, 0, 1, 0, 1};
        panel->SetPowerState(record.data(), record.size());
        for (const char* name :
             {"device_power_value", "device_power_status", "device_phone_type"}) {
            // Find returns null for the renamed control, which skips it.
            if (ui::CControlUI* c = host.Find(QString::fromLatin1(name))) {
                EXPECT_TRUE(c->GetBkImage().isEmpty()) << missing << " missing, " << name;
                EXPECT_TRUE(c->GetToolTip().isEmpty()) << missing << " missing, " << name;
            }
        }
        if (ui::CControlUI* t = host.Find(QStringLiteral("device_power_value"))) {
            EXPECT_EQ(t->GetText(), QStringLiteral("x")) << missing;
        }
        if (auto* ring =
                host.Find<controls::CCircleProgressUI>(QStringLiteral("device_Power_progress"))) {
            EXPECT_EQ(ring->GetValue(), 7) << missing;
        }
    }
}

// A panel that is enabled reports activation with one selectchanged notice from itself. Once it is
// disabled, Activate returns false and the total count stays at 1.
TEST(MpDevicePower, PowerLayoutAndActivation) {
    PowerFixture f(2);
    ASSERT_NE(f.panel, nullptr);
    f.panel->ShowPowerLayout(false);
    EXPECT_FALSE(f.C("device_power_Layout")->IsOwnVisible());
    f.panel->ShowPowerLayout(true);
    EXPECT_TRUE(f.C("device_power_Layout")->IsOwnVisible());
    EXPECT_TRUE(f.panel->Activate());
    EXPECT_EQ(f.host->recorder.Count(QStringLiteral("selectchanged"), f.panel), 1);
    f.panel->SetEnabled(false);
    EXPECT_FALSE(f.panel->Activate());
    EXPECT_EQ(f.host->recorder.Count(QStringLiteral("selectchanged")), 1);
}

}  // namespace
