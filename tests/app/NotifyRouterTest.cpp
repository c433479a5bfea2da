// The routing tables without a window: which operation each notification
// reaches, by type, name, prefix and index.
#include "app/MainRouteActions.h"
#include "app/MainRoutes.h"
#include "app/SettingsRoutes.h"
#include "devices/IndexedName.h"
#include "ui/UIWindow.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace app;

namespace {

// Records every operation as a line "Name(arguments)".
class RecordingActions : public RouteActions {
public:
    // Each operation called by the router appends one line here, in call order.
    QStringList calls;
    void Add(const QString& s) { calls << s; }

    void CloseToTray() override { Add("CloseToTray()"); }
    void SystemCommand(int c) override { Add(QStringLiteral("SystemCommand(%1)").arg(c)); }
    void OpenSkinWindow() override { Add("OpenSkinWindow()"); }
    // A bool prints as 0 or 1, as the expected strings such as "OpenSettingsWindow(0)" require.
    void OpenSettingsWindow(bool c) override {
        Add(QStringLiteral("OpenSettingsWindow(%1)").arg(c));
    }
    void HideMainWindow() override { Add("HideMainWindow()"); }
    void ToggleLightControl() override { Add("ToggleLightControl()"); }
    void OpenDesktopSettings(int w) override {
        Add(QStringLiteral("OpenDesktopSettings(%1)").arg(w));
    }
    void ChooseDpiStageColour(int s) override {
        Add(QStringLiteral("ChooseDpiStageColour(%1)").arg(s));
    }
    void StartSynchronisedLighting() override { Add("StartSynchronisedLighting()"); }
    void SelectAdjacentEntry(int d) override {
        Add(QStringLiteral("SelectAdjacentEntry(%1)").arg(d));
    }
    void SetDpiStageEnabled(int s, bool e) override {
        Add(QStringLiteral("SetDpiStageEnabled(%1,%2)").arg(s).arg(e));
    }
    void SelectDpiStage(int s) override { Add(QStringLiteral("SelectDpiStage(%1)").arg(s)); }
    void SetReportRate(int i) override { Add(QStringLiteral("SetReportRate(%1)").arg(i)); }
    void ShowMouseOptionPage(int i) override {
        Add(QStringLiteral("ShowMouseOptionPage(%1)").arg(i));
    }
    void SetPointerPrecision(bool on) override {
        Add(QStringLiteral("SetPointerPrecision(%1)").arg(on));
    }
    void SetScrollsPage(bool on) override { Add(QStringLiteral("SetScrollsPage(%1)").arg(on)); }
    // Only the selected state is recorded, because Run always passes a null control.
    void OnDeviceSelect(ui::CControlUI*, bool s) override {
        Add(QStringLiteral("OnDeviceSelect(%1)").arg(s));
    }
    void ShowFunctionTab(int t) override { Add(QStringLiteral("ShowFunctionTab(%1)").arg(t)); }
    void ApplyDpiSlider(int s) override { Add(QStringLiteral("ApplyDpiSlider(%1)").arg(s)); }
    void SetPointerSpeed() override { Add("SetPointerSpeed()"); }
    void SetScrollLines() override { Add("SetScrollLines()"); }
    void SetDoubleClickTime() override { Add("SetDoubleClickTime()"); }
    void ApplyDpiEdit(int s) override { Add(QStringLiteral("ApplyDpiEdit(%1)").arg(s)); }
};

struct Case {
    const char* type;
    const char* name;
    int wParam;
    // "" means no operation may run for that notification.
    const char* call;  // "" when nothing may run
};

// Both the main and the settings routes go into one router. So the cases also check that the two
// sets don't claim each other's names.
class Routing : public ::testing::Test {
protected:
    Routing() {
        AddMainRoutes(router, actions);
        AddSettingsRoutes(router, actions);
    }
    // Calls are cleared first, so each case sees only its own calls. Joining with ';' makes two
    // operations show as "A;B" and fail the comparison. The third argument of Route carries the
    // case's wParam.
    QString Run(const Case& c) {
        actions.calls.clear();
        router.Route(QString::fromLatin1(c.type), nullptr, QString::fromLatin1(c.name),
                     ui::WPARAM(c.wParam), 0);
        return actions.calls.join(QLatin1Char(';'));
    }
    RecordingActions actions;
    NotifyRouter router;
};

}  // namespace

TEST_F(Routing, EachNotificationReachesItsOperation) {
    // Built at run time from ui::SC_MINIMIZE, which cannot go into the table of const char*
    // strings.
    const QString minimize = QStringLiteral("SystemCommand(%1)").arg(ui::SC_MINIMIZE);
    // For selectchanged rows, wParam is the new selected state. That is why DPI_select_check_2
    // with 0 runs nothing, while DPI_enable_check_1 with 0 still runs, with false.
    const Case cases[] = {
        // Title bar: names compared without case.
        {"click", "closebtn", 0, "CloseToTray()"},
        {"click", "CloseBtn", 0, "CloseToTray()"},
        {"click", "setbtn", 0, "OpenSettingsWindow(0)"},
        {"click", "nodevice_ok_btn", 0, "HideMainWindow()"},
        {"click", "control_light_status", 0, "ToggleLightControl()"},
        // Numbered controls: the index after the last "_".
        {"click", "windowdeviceset_1", 0, "OpenDesktopSettings(1)"},
        {"click", "windowdeviceset_", 0, "OpenDesktopSettings(0)"},
        {"click", "DPI_color_option_3", 0, "ChooseDpiStageColour(3)"},
        {"click", "deng_same_mode", 0, "StartSynchronisedLighting()"},
        {"click", "device_select_prev", 0, "SelectAdjacentEntry(-1)"},
        {"click", "device_select_next", 0, "SelectAdjacentEntry(1)"},
        {"selectchanged", "DPI_enable_check_1", 0, "SetDpiStageEnabled(1,0)"},
        {"selectchanged", "dpi_enable_check_4", 1, "SetDpiStageEnabled(4,1)"},
        {"selectchanged", "DPI_select_check_2", 1, "SelectDpiStage(2)"},
        {"selectchanged", "DPI_select_check_2", 0, ""},  // the stage left behind
        {"selectchanged", "polling_rate_option_3", 1, "SetReportRate(3)"},
        {"selectchanged", "mouse_device_seting_option_1", 1, "ShowMouseOptionPage(1)"},
        {"selectchanged", "pointer_precision_check", 0, "SetPointerPrecision(0)"},
        {"selectchanged", "scrolls_page_check", 1, "SetScrollsPage(1)"},
        {"selectchanged", "device_select", 1, "OnDeviceSelect(1)"},
        {"selectchanged", "deng_Op_tab", 1, "ShowFunctionTab(1)"},
        {"selectchanged", "key_Op_tab", 1, "ShowFunctionTab(2)"},
        {"selectchanged", "macro_Op_tab", 1, "ShowFunctionTab(3)"},
        {"selectchanged", "system_Op_tab", 1, "ShowFunctionTab(4)"},
        {"selectchanged", "cursor_Op_tab", 1, "ShowFunctionTab(5)"},
        {"selectchanged", "6533_voice_Op_tab", 1, "ShowFunctionTab(6)"},
        {"selectchanged", "magic_Op_tab", 1, "ShowFunctionTab(7)"},
        {"selectchanged", "Virtual7.1_Op_tab", 1, "ShowFunctionTab(8)"},
        {"valuechanged", "DPI_slider_2", 0, "ApplyDpiSlider(2)"},
        {"movevaluechanged", "DPI_slider_2", 0, "ApplyDpiSlider(2)"},
        {"valuechanged", "pointer_speed_slider", 0, "SetPointerSpeed()"},
        {"valuechanged", "scroll_speed_slider", 0, "SetScrollLines()"},
        {"valuechanged", "double_click_slider", 0, "SetDoubleClickTime()"},
        {"killfocus", "DPI_edit_0", 0, "ApplyDpiEdit(0)"},
        // Nothing for: another type's row, another series sharing a tail,
        // a name without "_", a bare prefix word.
        {"click", "DPI_slider_2", 0, ""},
        {"valuechanged", "brixel_DPI_slider_2", 0, ""},
        {"movevaluechanged", "pointer_speed_slider", 0, ""},
        {"valuechanged", "DPIslider2", 0, ""},
        {"click", "color_option_3", 0, ""},
        {"click", "key_Op_tab", 0, ""},
        {"killfocus", "", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c), QString::fromLatin1(c.call)) << c.type << " " << c.name;
    // The minimise button's expected call is built from ui::SC_MINIMIZE, so it is checked
    // separately.
    EXPECT_EQ(Run({"click", "minbtn", 0, ""}), minimize);
}

// Each row of each table is probed against every row of the same table on its own; exactly one
// row, its own, may match.
TEST_F(Routing, NoNameMatchesTwoRowsOfItsTable) {
    // A whole-name row is never also reached through a prefix row, so the
    // order of the rows cannot change where a notification goes.
    for (const QString& type : router.Types()) {
        const std::vector<RouteRow>& rows = router.Table(type);
        for (const RouteRow& row : rows) {
            // A prefix row is probed as prefix plus "7", to look like a numbered name. A
            // whole-name row is probed with its own name.
            const QString probe =
                row.match == MatchKind::Prefix ? row.name + QStringLiteral("7") : row.name;
            int matches = 0;
            for (const RouteRow& other : rows) {
                // A fresh router holding just one row, so Match shows whether that row alone
                // accepts the probe.
                NotifyRouter single;
                single.Add(type, other);
                matches += single.Match(type, probe) ? 1 : 0;
            }
            EXPECT_EQ(matches, 1) << type.toStdString() << " " << row.name.toStdString();
        }
    }
}

// The whole-name row here ignores a different case, while the prefix row accepts "KEY_12". A
// prefix with nothing, or no digits, after "_" gives index 0. A type with no table is not routed,
// and Route reports false.
TEST(NotifyRouter, CaseSensitiveRowsAndTheIndexOfAPrefix) {
    NotifyRouter router;
    QStringList seen;
    router.Add("click", {{"profile_fun_spread_btn", MatchKind::NameCaseSensitive,
                          [&](const RouteEvent&) { seen << "spread"; }},
                         {"key_", MatchKind::Prefix, [&](const RouteEvent& e) {
                              seen << QStringLiteral("key %1").arg(e.index);
                          }}});
    EXPECT_FALSE(router.Route("click", nullptr, "Profile_Fun_Spread_Btn"));
    EXPECT_TRUE(router.Route("click", nullptr, "profile_fun_spread_btn"));
    EXPECT_TRUE(router.Route("click", nullptr, "KEY_12"));
    EXPECT_TRUE(router.Route("click", nullptr, "key_"));
    EXPECT_TRUE(router.Route("click", nullptr, "key_x"));
    EXPECT_EQ(seen, QStringList({"spread", "key 12", "key 0", "key 0"}));
    EXPECT_FALSE(router.Route("selectchanged", nullptr, "key_1"));
}

// Each case gives which settings page, the desktop name and the installed programs. The tool for
// that desktop comes first, then any other known tool, and an empty result when none is installed.
TEST(DesktopSettings, TheDesktopsOwnProgramFirstThenAnyKnownOne) {
    struct Case {
        int which;
        const char* desktop;
        QStringList installed;
        const char* expected;  // program and arguments, "" for none
    } cases[] = {
        {1, "GNOME", {"gnome-control-center", "systemsettings"}, "gnome-control-center mouse"},
        {0, "ubuntu:GNOME", {"gnome-control-center"}, "gnome-control-center keyboard"},
        {1, "KDE", {"gnome-control-center", "systemsettings"}, "systemsettings kcm_mouse"},
        {0, "XFCE", {"xfce4-keyboard-settings", "xfce4-mouse-settings"}, "xfce4-keyboard-settings"},
        {1, "XFCE", {"xfce4-keyboard-settings", "xfce4-mouse-settings"}, "xfce4-mouse-settings"},
        // The desktop's own program missing: another known one.
        {1, "KDE", {"cinnamon-settings"}, "cinnamon-settings mouse"},
        {1, "", {"lxqt-config-input"}, "lxqt-config-input"},
        {1, "GNOME", {}, ""},
    };
    for (const Case& c : cases) {
        // Installation is decided only by the case's list, through the predicate.
        const DesktopSettingsTool tool = FindDesktopSettingsTool(
            c.which, QString::fromLatin1(c.desktop),
            [&](const QString& program) { return c.installed.contains(program); });
        // Program and arguments are joined with spaces. Trimming turns an empty result into "", as
        // the last case expects.
        const QString got = (QStringList{tool.program} + tool.arguments).join(' ').trimmed();
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.desktop << " " << c.which;
    }
}
