/*
 * Connects the skin's custom control classes to the UI control factory and maps skin tags to
 * either a registered class or a layout file. RegisterCustomControls must run first: it lets the
 * controls, panels and devices layers register their classes, adds the creators held in the local
 * table, and reports which names ended up registered as non-built-in classes. CreateMainControl
 * then resolves a tag in a fixed order. It tries device page roots first, then the tag table,
 * creating either through the factory or by building the layout file with the dialog builder.
 */
#include "app/ControlRegistry.h"

#include "app/DeviceOptionUI.h"
#include "controls/CustomControls.h"
#include "devices/DeviceControls.h"
#include "panels/DeviceProfileUI.h"
#include "panels/MacroControlUI.h"
#include "panels/KeySetControlUI.h"
#include "panels/LightControlUI.h"
#include "panels/MagicControlUI.h"
#include "panels/MpDevicePowerUI.h"
#include "panels/ShootControlUI.h"
#include "panels/Voice6533ControlUI.h"
#include "platform/Debug.h"
#include "ui/UIControl.h"
#include "ui/UIControlFactory.h"
#include "ui/UIDlgBuilder.h"

#include <QFileInfo>
#include <functional>
#include <utility>

namespace app {

namespace {

// One table row: a class name the skin may use and, when this file supplies it, the function that
// creates an instance.
struct Registration {
    const char* name;
    ui::CreateClass creator;  // empty while the class does not exist in this build
};

// One row per custom class. Classes of the controls and panels layers are
// registered by those layers; a row gets a creator here only for a class
// no layer registers itself. A class that does not exist yet stays
// unregistered and the skin has no control for it.
const std::vector<Registration>& Registrations() {
    // Built once on first call, so CustomControlClassNames and RegisterCustomControls see the same
    // names in the same order. Only CDeviceOptionUI carries a creator here; every other row
    // depends on some layer having registered the class.
    static const std::vector<Registration> rows = {
        {"CCircleProgressUI", {}},
        {"CChartViewUI", {}},
        {"CWndUI", {}},
        {"CSelectPanelUI", {}},
        {"CDeviceKeyButtonUI", {}},
        {"CUpdateInfoListItemUI", {}},
        {"CDeviceOptionUI", [] { return static_cast<ui::CControlUI*>(new CDeviceOptionUI()); }},
        {"CMpDevicePowerUI", {}},
        {"CComboEditContainerElementUI", {}},
        {"CHandImgButtonUI", {}},
        {"CHandImgSelectButtonUI", {}},
        {"CRedioMacroButtonUI", {}},
        {"CAudioRecordUI", {}},
        {"CLightControlUI", {}},
        {"CMacroControlUI", {}},
        {"CKeySetControlUI", {}},
        {"CDeviceProfileUI", {}},
        {"CShootControlUI", {}},
        {"CMagicControlUI", {}},
        {"CVoice6533ControlUI", {}},
        {"CVelmoraUSBDevice", {}},
        {"CVelmoraMousePadDevice", {}},
        {"CVelmoraRE6533Device", {}},
    };
    return rows;
}

// Maps a tag to one target: a class to create through the factory, or, with className null, a
// layout file to build as a sub-tree.
struct TagRow {
    const char* tag;
    const char* className;
    const char* layout;
};

// Searched front to back, first case-insensitive match wins. For example "DeviceProfile" yields
// the class CDeviceProfileUI, while "DeviceProfileUI" yields the layout DeviceProfile.xml.
constexpr TagRow kTagRows[] = {
    {"CircleProgress", "CCircleProgressUI", nullptr},
    {"SelectPanel", "CSelectPanelUI", nullptr},
    {"DeviceKeyButton", "CDeviceKeyButtonUI", nullptr},
    {"HandImgButton", "CHandImgButtonUI", nullptr},
    {"AudioRecord", "CAudioRecordUI", nullptr},
    {"HandImgSelectButton", "CHandImgSelectButtonUI", nullptr},
    {"RedioMacroButton", "CRedioMacroButtonUI", nullptr},
    {"ComboEditContainerElement", "CComboEditContainerElementUI", nullptr},
    {"DeviceOption", "CDeviceOptionUI", nullptr},
    {"VelmoraMousePadDevice", "CVelmoraMousePadDevice", nullptr},
    {"VelmoraRE6533Device", "CVelmoraRE6533Device", nullptr},
    {"VelmoraMouseDevice", "CVelmoraMouseDevice", nullptr},
    {"VelmoraKeyboardDevice", "CVelmoraKeyboardDevice", nullptr},
    {"DeviceProfile", "CDeviceProfileUI", nullptr},
    {"LightControl", "CLightControlUI", nullptr},
    {"MagicControl", "CMagicControlUI", nullptr},
    {"Voice6533Control", "CVoice6533ControlUI", nullptr},
    {"KeySetControl", "CKeySetControlUI", nullptr},
    {"ShootControl", "CShootControlUI", nullptr},
    {"MacroControl", "CMacroControlUI", nullptr},
    {"DeviceProfileUI", nullptr, "XML\\CustomControlXML\\DeviceProfile.xml"},
    {"LightSetControlUI", nullptr, "XML\\CustomControlXML\\LightControl.xml"},
    {"Voice6533SetControlUI", nullptr, "XML\\CustomControlXML\\Voice6533Control.xml"},
    {"MagicSetControlUI", nullptr, "XML\\CustomControlXML\\MagicControl.xml"},
    {"KeySetControlUI", nullptr, "XML\\CustomControlXML\\KeySetControl.xml"},
    {"MacroSetControlUI", nullptr, "XML\\CustomControlXML\\MacroControl.xml"},
    {"ShootKeySetControlUI", nullptr, "XML\\CustomControlXML\\ShootControl.xml"},
    {"VirtualSetControlUI", nullptr, "XML\\CustomControlXML\\VirtualSet.xml"},
};

}  // namespace

// Every name in table order, whether or not a class for it is registered.
QStringList CustomControlClassNames() {
    QStringList names;
    for (const Registration& r : Registrations())
        names << QString::fromLatin1(r.name);
    return names;
}

// The layer registrations must come before the loop, because the loop's IsRegistered check decides
// which names are reported. A row with no creator whose class no layer registered, or a built-in
// class, is left out of the returned list.
QStringList RegisterCustomControls() {
    // The layers that provide classes register them with the factory.
    controls::RegisterCustomControls();
    panels::RegisterMpDevicePower();
    devices::RegisterDeviceControls();
    panels::RegisterDeviceProfile();
    panels::RegisterLightControl();
    panels::RegisterKeySetControl();
    panels::RegisterShootControl();
    panels::RegisterMacroControl();
    panels::RegisterMagicControl();
    panels::RegisterVoice6533Control();
    QStringList done;
    auto* factory = ui::CControlFactory::GetInstance();
    for (const Registration& r : Registrations()) {
        const QString name = QString::fromLatin1(r.name);
        // An empty creator registers nothing, so a class a layer already registered keeps that
        // registration.
        if (r.creator)
            factory->RegistControl(name, r.creator);
        if (factory->IsRegistered(name) && !factory->IsBuiltin(name))
            done << name;
    }
    return done;
}

// Returns an empty BuilderRow when no tag matches; a matching row fills only the field its table
// row sets.
BuilderRow LookupBuilderRow(const QString& tag) {
    for (const TagRow& row : kTagRows) {
        if (tag.compare(QLatin1String(row.tag), Qt::CaseInsensitive) != 0)
            continue;
        BuilderRow result;
        if (row.className)
            result.className = QString::fromLatin1(row.className);
        if (row.layout)
            result.layoutFile = QString::fromLatin1(row.layout);
        return result;
    }
    return {};
}

// Returns null for an unknown tag, for an unregistered or built-in class, or for a layout that
// failed to build; the callback and paint manager are used only by the layout builder.
ui::CControlUI* CreateMainControl(const QString& tag, ui::CPaintManagerUI* pm,
                                  ui::IDialogBuilderCallback* callback) {
    // The page roots of the four device families.
    if (ui::CControlUI* device = devices::CreateDeviceControl(tag))
        return device;
    const BuilderRow row = LookupBuilderRow(tag);
    if (!row.className.isEmpty()) {
        // Only classes this program registered: a built-in control of the
        // same name must not stand in for a missing custom class.
        auto* factory = ui::CControlFactory::GetInstance();
        if (!factory->IsRegistered(row.className) || factory->IsBuiltin(row.className))
            return nullptr;
        return factory->CreateControl(row.className);
    }
    if (!row.layoutFile.isEmpty()) {
        ui::CDialogBuilder builder;
        ui::CControlUI* root = builder.Create(row.layoutFile, QString(), callback, pm);
        // A failed build is only logged, and the null root still goes back to the caller.
        if (!root)
            platform::DebugLine(QStringLiteral("layout %1 not built").arg(row.layoutFile));
        return root;
    }
    return nullptr;
}

}  // namespace app
