// The four device models the program has a page for: the model table (what
// identifies a model and where its files live), the page table beside it
// (how its page is built), and the model query block that other programs
// may ask for.
#pragma once

#include "hid/DeviceIdentity.h"
#include "hid/DeviceIds.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace app {

// Shared by every row of the model table.
inline constexpr char kEntryLayout[] = "XML\\CustomControlXML\\DeviceOption.xml";
inline constexpr char kPowerPanelLayout[] = "XML\\CustomControlXML\\MpDevicePower.xml";
inline constexpr char kEntryGroup[] = "tab_header_device";
inline constexpr char kPowerTabLayout[] = "device_power_switch";
inline constexpr char kDeviceSwitch[] = "device_switch";
inline constexpr char kEntryLayoutName[] = "device_select_layout";
inline constexpr char kNoDeviceLink[] = "No_device_Link";

struct ModelRow {
    const char* folderName;  // device folder name in the user data root
    std::uint16_t vendorId;
    std::uint16_t productId;
    int deviceType;  // the family: 1 keyboard, 2 mouse, 3 mousepad, 7 headset
    int variant;
    int presetSetIndex;
};

inline constexpr std::array<ModelRow, 4> kModelTable{{
    {.folderName = "mouse",
     .vendorId = hid::kVendorPeripherals,
     .productId = hid::kProductMouse,
     .deviceType = hid::kMouseWired,
     .variant = 0,
     .presetSetIndex = 1},
    {.folderName = "keyboard",
     .vendorId = hid::kVendorPeripherals,
     .productId = hid::kProductKeyboard,
     .deviceType = hid::kKeyboardWired,
     .variant = 0,
     .presetSetIndex = 0},
    {.folderName = "MousePad",
     .vendorId = hid::kVendorPeripherals,
     .productId = hid::kProductMousepad,
     .deviceType = hid::kMousepad,
     .variant = 0,
     .presetSetIndex = 2},
    {.folderName = "HD",
     .vendorId = hid::kVendorHeadset,
     .productId = hid::kProductHeadset,
     .deviceType = hid::kHeadset,
     .variant = 0,
     .presetSetIndex = 3},
}};

// Parallel to the model table.
struct PageRow {
    const char* pageLayout;
    int lightCount;
    int keyCount;
    int hasPowerPanel;
    int logoLightIndex;  // the mouse page only
    const char* modelFileStem;
};

inline constexpr std::array<PageRow, 4> kPageTable{{
    {"XML\\DeviceXml\\mousedevice.xml", 15, 11, 1, -1, "brixel_light"},
    {"XML\\DeviceXml\\keyboarddevice.xml", 170, 170, 1, 1, "brixel_light"},
    {"XML\\DeviceXml\\mousepaddevice.xml", 15, 0, 0, -1, "brixel_light"},
    {"XML\\DeviceXml\\re6533device.xml", 13, 0, 0, -1, "brixel_light"},
}};

// The family a device type belongs to: receivers count as their device
// (6 -> 2, 9 -> 1); other types are returned unchanged.
int FamilyOfDeviceType(int deviceType);
// The model row with these values, -1 when none.
int FindModelRow(std::uint16_t vendorId, std::uint16_t productId, int familyType, int variant);

// 1024 bytes of little-endian 32-bit values: 2, 3, 0, 2, the number of model
// rows, then vendor id, product id and device type of each row; zeros after.
QByteArray BuildModelQueryBlock();

}  // namespace app
