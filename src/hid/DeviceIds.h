// The USB ids, interface and collection numbers and usages of the supported
// devices, and the device types. Discovery's table, the virtual devices and
// (checked by a test) the udev rule all use these names.
#pragma once

#include <cstdint>

namespace hid {

inline constexpr uint16_t kVendorPeripherals = 0x320F;  // mouse, keyboard, mousepad
inline constexpr uint16_t kVendorHeadset = 0x0C76;      // the headset's audio chip

inline constexpr uint16_t kProductKeyboard = 0x50C2;
inline constexpr uint16_t kProductKeyboardReceiver = 0x50C3;
inline constexpr uint16_t kProductMouse = 0x50EF;
inline constexpr uint16_t kProductMouseReceiver = 0x221D;
inline constexpr uint16_t kProductMousepad = 0x1004;
inline constexpr uint16_t kProductHeadset = 0x1630;

// The peripherals carry their command and consumer-control collections on
// one USB interface; the headset has one collection on its interface 3.
inline constexpr uint16_t kPeripheralInterface = 1;
inline constexpr uint16_t kCommandCollection = 4;
inline constexpr uint16_t kConsumerCollection = 3;
inline constexpr uint16_t kHeadsetInterface = 3;

inline constexpr uint16_t kUsagePageVendorCommands = 0xFF1C;
inline constexpr uint16_t kUsageVendorCommands = 0x92;
inline constexpr uint16_t kUsagePageConsumer = 0x000C;
inline constexpr uint16_t kUsageConsumerControl = 0x01;

// Report id of the 64-byte command reports and their answers.
inline constexpr uint8_t kCommandReportId = 0x04;

// Family and connection of a device.
enum DeviceType : uint16_t {
    kKeyboardWired = 1,
    kMouseWired = 2,
    kMousepad = 3,
    kMouseReceiver = 6,
    kHeadset = 7,
    kKeyboardReceiver = 9,
};

}  // namespace hid
