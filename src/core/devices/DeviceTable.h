// The catalogue as constant tables, one row per device and one row per descriptor, the way
// a datasheet summary reads. MakeDevice turns a row into its objects when the device is first
// used.
#pragma once

#include "devices/DeviceObj.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace zel::devicetable {

// Descriptor and help-text identifiers; the "_" member of each means "none".
// clang-format off
enum LowFuseId : std::uint8_t { L_, L1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12, L13, L14,
                                L15, L16, L17, L18, L19, L20, L21, L22 };
enum HighFuseId : std::uint8_t { H_, H1, H2, H3, H4, H5, H6, H7, H8, H9, H10, H11, H12 };
enum ExtFuseId : std::uint8_t { X_, X1, X2, X3, X4, X5, X6, X7, X8, X9, X10, X11, X12, X13, X14, X15,
                                X16, X17 };
enum LockBitsId : std::uint8_t { K_, K1, K2, K3, K4, K5, K6, K7, K8, K9, K10, K11 };
enum BootSizeHelpId : std::uint8_t { B_, B1, B2, B3, B4, B5, B6 };
enum ClockHelpId : std::uint8_t { C_, C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, C11, C12, C13, C14,
                                  C15, C16, C17, C18, C19, C20, C21, C22, C23, C24,
                                  C25, C26, C27, C28, C29 };
enum BodLevelHelpId : std::uint8_t { V_, V1, V2, V3, V4, V5, V6, V7 };
// clang-format on

// Columns in constructor order.
struct TDescriptorRow {
    std::uint8_t Id;
    std::string_view WriteMap;
    std::string_view ReadMap;
    std::string_view WriteCommand;
    std::string_view ReadCommand;
    std::string_view DefaultValue;
};

struct THelpTextRow {
    std::uint8_t Id;
    std::string_view Text;
};

// Delays are written erase/EEPROM/Flash, as a datasheet lists them.
struct TOptionRow {
    THardwareMask Mask;
    TDeviceCapabilities Capabilities;
    std::uint8_t EraseMs;
    std::uint8_t EepromMs;
    std::uint8_t FlashMs;
    LowFuseId Low;
    HighFuseId High;
    ExtFuseId Ext;
    LockBitsId Lock;

    constexpr bool operator==(const TOptionRow&) const = default;
};

// Fills the second option set of a device that has only one.
inline constexpr TOptionRow NoSet{};

struct TDeviceRow {
    std::string_view Name;
    std::array<std::string_view, 2> Aliases;    // avrdude's part names; empty when it has none
    std::array<std::string_view, 2> Signatures; // second one empty for most devices
    std::int32_t FlashSize;
    std::int32_t EepromSize;
    std::int32_t PageSize;
    std::int32_t EepromPageSize;
    std::int32_t CalibrationBytes;
    THardwareMask Mask;
    TFuseFrameClass Frame;
    BootSizeHelpId BootSize;
    ClockHelpId Clock;
    BodLevelHelpId BodLevel;
    TOptionRow First;
    TOptionRow Second; // NoSet for most devices
    // Quirks of a few devices; the defaults mean none.
    std::int32_t FixedSckSpeed = -1; // programmed at this SCK speed index whatever was chosen
    std::int32_t ResetDelay = 0;     // its board needs this reset delay (ms) instead of the default
};

std::span<const TDeviceRow> DeviceRows();
// The indexes of DeviceRows() in name order; rows of equal names keep their order.
std::span<const std::uint8_t> DeviceRowsByName(TNameOrder order);
std::span<const TDescriptorRow> LowFuseRows();
std::span<const TDescriptorRow> HighFuseRows();
std::span<const TDescriptorRow> ExtFuseRows();
std::span<const TDescriptorRow> LockBitsRows();

// Help texts; lines separated by CR LF. Empty for the "_" identifiers.
std::string_view BootSizeText(BootSizeHelpId id);
std::string_view ClockText(ClockHelpId id);
std::string_view BodLevelText(BodLevelHelpId id);

// The objects of one catalogue device, as the list hands them out.
std::unique_ptr<TDevice> MakeDevice(const TDeviceRow& row);

} // namespace zel::devicetable
