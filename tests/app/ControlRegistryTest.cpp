/*
 * Tests the tag table and the factory that build the main window's custom controls.
 * LookupBuilderRow maps a tag, ignoring case, to either a class name or a skin layout file.
 * RegisterCustomControls returns the registered class names, each of which must be among
 * CustomControlClassNames. CreateMainControl creates a class directly or builds a layout from the
 * skin. It returns nullptr for built-in tags, unknown tags, and layout rows whose file is absent.
 * Layout builds need the resource path set to the skin folder. Nested custom tags in a layout need
 * a callback that routes them back through CreateMainControl.
 */
#include "app/ControlRegistry.h"
#include "platform/Folders.h"
#include "ui/UIControl.h"
#include "ui/UIDlgBuilder.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

using namespace app;

TEST(BuilderCallback, TagsMapToClassesOrLayoutsCaseInsensitively) {
    // In every row, at most one of class and layout is set. "DeviceProfile" names a class while
    // "DeviceProfileUI" names a layout, and built-in or empty tags give an empty row.
    struct Case {
        const char* tag;
        const char* className;
        const char* layout;
    } cases[] = {
        {"CircleProgress", "CCircleProgressUI", ""},
        {"circleprogress", "CCircleProgressUI", ""},
        {"VelmoraMouseDevice", "CVelmoraMouseDevice", ""},
        {"DeviceProfile", "CDeviceProfileUI", ""},
        {"DeviceProfileUI", "", "XML\\CustomControlXML\\DeviceProfile.xml"},
        {"VirtualSetControlUI", "", "XML\\CustomControlXML\\VirtualSet.xml"},
        {"Button", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const BuilderRow row = LookupBuilderRow(QString::fromLatin1(c.tag));
        EXPECT_EQ(row.className, QString::fromLatin1(c.className)) << c.tag;
        EXPECT_EQ(row.layoutFile, QString::fromLatin1(c.layout)) << c.tag;
    }
}

TEST(BuilderCallback, CreatesRegisteredClassesAndNothingForTheRest) {
    const QStringList registered = RegisterCustomControls();
    EXPECT_TRUE(registered.contains("CCircleProgressUI"));
    EXPECT_TRUE(registered.contains("CMpDevicePowerUI"));
    EXPECT_TRUE(registered.contains("CDeviceProfileUI"));
    EXPECT_TRUE(registered.contains("CLightControlUI"));
    EXPECT_TRUE(registered.contains("CKeySetControlUI"));
    EXPECT_TRUE(registered.contains("CShootControlUI"));
    // Every name returned by registration must be one the registry lists.
    for (const QString& name : registered)
        EXPECT_TRUE(CustomControlClassNames().contains(name)) << name.toStdString();

    ui::CPaintManagerUI pm;
    // The unique_ptr owns the returned control. A class-built control needs no callback.
    std::unique_ptr<ui::CControlUI> circle(CreateMainControl("CircleProgress", &pm, nullptr));
    ASSERT_TRUE(circle);
    EXPECT_TRUE(circle->GetInterface("CircleProgress") ||
                circle->GetClass().contains("CircleProgress"));
    // The key and shoot panels are built from their skin files.
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    // Tags found inside a panel's skin file come back through this callback, so they are built by
    // the same factory.
    struct MainCallback : ui::IDialogBuilderCallback {
        ui::CPaintManagerUI* pm = nullptr;
        ui::CControlUI* CreateControl(const QString& tag) override {
            return CreateMainControl(tag, pm, this);
        }
    } callback;
    callback.pm = &pm;
    for (const auto& [tag, panelClass] : {std::pair{"KeySetControlUI", "KeySetControl"},
                                          std::pair{"ShootKeySetControlUI", "ShootControl"}}) {
        // The root's class comes from the layout file, not from the tag.
        std::unique_ptr<ui::CControlUI> panel(CreateMainControl(tag, &pm, &callback));
        ASSERT_TRUE(panel) << tag;
        EXPECT_EQ(panel->GetClass(), QString::fromLatin1(panelClass));
    }
    // A built-in tag and a class that does not exist yet give nothing.
    EXPECT_EQ(CreateMainControl("Button", &pm, nullptr), nullptr);
    EXPECT_EQ(CreateMainControl("NoSuchTag", &pm, nullptr), nullptr);
    // The page roots of the device families and the device list entry.
    for (const char* tag : {"VelmoraMouseDevice", "VelmoraKeyboardDevice", "VelmoraMousePadDevice",
                            "VelmoraRE6533Device", "DeviceOption"}) {
        std::unique_ptr<ui::CControlUI> made(CreateMainControl(tag, &pm, nullptr));
        EXPECT_TRUE(made) << tag;
    }
    // A page takes the profile panel in by its layout tag.
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    // With no callback, the layout row still builds the profile panel, and its root is named
    // DeviceProfileItem.
    std::unique_ptr<ui::CControlUI> profile(CreateMainControl("DeviceProfileUI", &pm, nullptr));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->GetName(), "DeviceProfileItem");
    EXPECT_NE(profile->GetInterface("DeviceProfilePanel"), nullptr);
}

TEST(BuilderCallback, LayoutRowWithoutItsFileGivesNothing) {
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    ui::CPaintManagerUI pm;
    const BuilderRow row = LookupBuilderRow("VirtualSetControlUI");
    // When the layout file exists the row builds something, so the check for nullptr would not
    // apply.
    if (QFile::exists(platform::ResolvePath(platform::SkinFolder(), row.layoutFile)))
        GTEST_SKIP() << "the layout exists in this build";
    EXPECT_EQ(CreateMainControl("VirtualSetControlUI", &pm, nullptr), nullptr);
}

TEST(BuilderCallback, PageTagBuildsTheLightingPanelFromItsFile) {
    RegisterCustomControls();
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    ui::CPaintManagerUI pm;
    struct Callback : ui::IDialogBuilderCallback {
        ui::CPaintManagerUI* pm = nullptr;
        ui::CControlUI* CreateControl(const QString& tag) override {
            return CreateMainControl(tag, pm, this);
        }
    } callback;
    callback.pm = &pm;
    // The page tag builds the lighting panel from its file. The callback creates the registered
    // controls nested in it.
    std::unique_ptr<ui::CControlUI> panel(CreateMainControl("LightSetControlUI", &pm, &callback));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetName(), "LightControlItem");
    EXPECT_NE(panel->GetInterface("LightControlPanel"), nullptr);
}
