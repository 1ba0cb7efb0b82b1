// Device model, fuse and lock-bit descriptors and the built-in device catalogue.
//
// A catalogue device's object is made from its constant row when it is first asked for (a
// run uses one or two of them) and is read-only afterwards; callers hold plain pointers and
// references, never ownership.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

namespace devicetable {
struct TDeviceRow;
}

// Programmer-type mask: bit n set means programmer type n lists the device or option set.
using THardwareMask = std::uint8_t;

// A mask meets another when the two share at least one bit.
constexpr bool MasksMeet(THardwareMask a, THardwareMask b) {
    return (a & b) != 0;
}

// Capability flags of an option set. Bits 7, 10 and 14 occur in the catalogue data but
// nothing tests them.
using TDeviceCapabilities = std::uint32_t;
inline constexpr TDeviceCapabilities dcSetupOption1 = 0x00000001;
inline constexpr TDeviceCapabilities dcReadFuses = 0x00000002;
inline constexpr TDeviceCapabilities dcWriteFuses = 0x00000004;
inline constexpr TDeviceCapabilities dcReadLockBits = 0x00000008;
inline constexpr TDeviceCapabilities dcWriteLockBits = 0x00000010;
inline constexpr TDeviceCapabilities dcSetupModeBit = 0x00000020;
inline constexpr TDeviceCapabilities dcCalibrationByte = 0x00000040;
inline constexpr TDeviceCapabilities dcPagedFlash = 0x00000100;
inline constexpr TDeviceCapabilities dcExtFuses = 0x00000200;
inline constexpr TDeviceCapabilities dcHighFuses = 0x00000800;
inline constexpr TDeviceCapabilities dcExtendedAddress = 0x00002000;
inline constexpr TDeviceCapabilities dcFourCalibrationBytes = 0x00008000;
inline constexpr TDeviceCapabilities dcExtFuseViaHighRead = 0x00040000;
inline constexpr TDeviceCapabilities dcEepromPaged = 0x00080000;
inline constexpr TDeviceCapabilities dcSetupOption3 = 0x00100000;
inline constexpr TDeviceCapabilities dcSlowDevice = 0x00200000;

// Fuse editor frame family of a device. The frames themselves live in fuses/; a factory
// there turns this value into a frame for a given owner.
enum class TFuseFrameClass : std::uint8_t {
    TBaseFuseForm,
    TMapFuseFrame,
    TMega103FuseFrame,
    TTiny1011FuseFrame,
    TTiny2FuseFrame,
    TS8535Tiny22FuseFrame,
    TMega83163FuseFrame,
};

// The class name of a frame family, e.g. "TMapFuseFrame".
std::string_view FrameClassName(TFuseFrameClass frameClass);

// Descriptor of a fuse byte: two 8-character bit maps (character 1 is bit 7), two
// 8-character ISP instruction templates ("??" data byte, "XX" don't care) and the
// default value as '0'/'1' text, most significant bit first.
class TFuseOptions {
public:
    TFuseOptions(std::string writeMap, std::string readMap, std::string writeCommand,
                 std::string readCommand, std::string defaultValue);

    std::string WriteCommand;
    std::string ReadCommand;
    std::string ReadMap;
    std::string WriteMap;
    std::string DefaultValue;
};

// The subclasses only tell which slot of an option set a descriptor fills.
class THighFuses : public TFuseOptions {
public:
    using TFuseOptions::TFuseOptions;
};
class TExtFuses : public TFuseOptions {
public:
    using TFuseOptions::TFuseOptions;
};
class TLockBits : public TFuseOptions {
public:
    using TFuseOptions::TFuseOptions;
};

// Byte <-> text conversions shared by the frames, the main window and the programmer.
std::string ByteToBits(std::uint8_t value);        // 0xE1 -> "11100001"
std::uint8_t BitsToByte(std::string_view bits);    // only '1' gives a set bit
std::uint8_t HexPairToByte(std::string_view pair); // "A0" -> 0xA0; not hex -> 0

// Delays in milliseconds.
class TTimings {
public:
    // Note the argument order: erase, Flash, EEPROM.
    TTimings(std::uint8_t eraseDelay, std::uint8_t flashDelay, std::uint8_t eepromDelay)
        : EraseDelay(eraseDelay), EepromDelay(eepromDelay), FlashDelay(flashDelay) {}

    std::uint8_t EraseDelay;
    std::uint8_t EepromDelay;
    std::uint8_t FlashDelay;
};

// Everything about a device that depends on the programmer type in use.
class TDeviceOptions {
public:
    // Descriptor arguments may be null.
    TDeviceOptions(THardwareMask hardwareMask, TDeviceCapabilities capabilities,
                   std::unique_ptr<TFuseOptions> lowFuse, std::unique_ptr<TLockBits> lockBits,
                   std::unique_ptr<TExtFuses> extFuse, std::unique_ptr<THighFuses> highFuse,
                   TTimings timings);

    THardwareMask HardwareMask;
    TTimings Timings;
    std::unique_ptr<TFuseOptions> LowFuse;
    std::unique_ptr<TLockBits> LockBits;
    // For "ATmega163" and "ATmega323" this slot carries the second (high) fuse byte.
    std::unique_ptr<TExtFuses> ExtFuse;
    std::unique_ptr<THighFuses> HighFuse;
    TDeviceCapabilities Capabilities;
};

// One catalogue entry.
class TDevice {
public:
    // Takes the device delays from the first option set; options must not be empty.
    TDevice(std::string name, THardwareMask hardwareMask, std::int32_t calibrationBytes,
            std::int32_t flashSize, std::int32_t eepromSize,
            std::vector<std::unique_ptr<TDeviceOptions>> options);

    void AddSignatures(std::span<const std::string_view> signatures);
    void AddAliases(std::span<const std::string_view> aliases);

    // The last option set whose mask meets `mask`, or null.
    const TDeviceOptions* FindOptions(THardwareMask mask) const;
    // True when the option set for `mask` has any bit of `flag`.
    bool HasCapability(THardwareMask mask, TDeviceCapabilities flag) const;
    // Exact, case-sensitive match against one of the accepted signatures.
    bool IsKnownSignature(std::string_view text) const;
    // The signatures joined with " - ".
    std::string SignatureText() const;
    // True when `text` equals one of the aliases ignoring case.
    bool HasAlias(std::string_view text) const;

    std::int32_t FlashSize;
    std::int32_t EepromSize;
    std::string Name;
    THardwareMask HardwareMask;
    std::int32_t PageSize = 0;
    std::int32_t EepromPageSize = 0;
    std::string BootSizeHelp;
    std::string ClockHelp;
    std::string BodLevelHelp;
    std::int32_t EepromDelay;
    std::int32_t FlashDelay;
    std::int32_t EraseDelay;
    std::int32_t CalibrationBytes;
    TFuseFrameClass FuseFrameClass = TFuseFrameClass::TBaseFuseForm;
    std::int32_t FixedSckSpeed = -1; // >= 0: always programmed at this SCK speed index
    std::int32_t ResetDelay = 0;     // > 0: the reset delay (ms) its board needs
    std::vector<std::string> Signatures;
    // Other names a user may give on the command line: avrdude's part names ("m328p").
    std::vector<std::string> Aliases;
    std::vector<std::unique_ptr<TDeviceOptions>> Options;
};

// How a list of device names is sorted: ignoring case (LessText), or with each run of digits
// by its number as well (LessNatural: ATmega8, ATmega16, ATmega128).
enum class TNameOrder { Text, Natural };

// The ordered device list. Order matters: first match by signature, last match by name.
// Names, masks, aliases and signatures of the built-in devices are answered from their rows;
// a device's object is made only when a lookup returns it.
class TDeviceList {
public:
    TDeviceList() = default;
    TDeviceList(TDeviceList&& other) noexcept;
    TDeviceList& operator=(TDeviceList&&) = delete;

    int AddDevice(std::unique_ptr<TDevice> device);
    int DeviceCount() const { return static_cast<int>(FEntries.size()); }
    const TDevice& DeviceAt(int index) const {
        return Made(FEntries.at(static_cast<std::size_t>(index)));
    }
    TDevice& LastDevice() { return const_cast<TDevice&>(Made(FEntries.back())); }

    // Among devices meeting `mask`, the last whose name equals `name` ignoring case.
    const TDevice* FindDevice(std::string_view name, THardwareMask mask) const;
    // Among devices meeting `mask`, the last whose name or one of whose aliases equals `name`
    // ignoring case; a name wins over an alias.
    const TDevice* FindDeviceByNameOrAlias(std::string_view name, THardwareMask mask) const;
    // The first device in catalogue order meeting `mask`.
    const TDevice* FirstDevice(THardwareMask mask) const;
    // Names of the devices meeting `mask`, sorted ignoring case (or in natural order).
    std::vector<std::string> DeviceNames(THardwareMask mask,
                                         TNameOrder order = TNameOrder::Text) const;
    // The first device in catalogue order whose signature text contains `signature`,
    // regardless of masks; null for an empty signature.
    const TDevice* FindDeviceBySignature(std::string_view signature) const;
    // The name of that device, or "Unknown".
    std::string DeviceNameFromSignature(std::string_view signature) const;

    // Appends the built-in devices, in catalogue order.
    void BuildCatalogue();

private:
    // A built-in device has its row and gets its object on first use; an added one has only
    // the object.
    struct TEntry {
        const devicetable::TDeviceRow* Row = nullptr;
        mutable std::unique_ptr<TDevice> Device;
    };
    static std::string_view EntryName(const TEntry& entry);
    static THardwareMask EntryMask(const TEntry& entry);
    static bool EntryHasAlias(const TEntry& entry, std::string_view name);
    static std::string EntrySignatureText(const TEntry& entry);
    const TDevice& Made(const TEntry& entry) const;
    const TDevice* Made(const TEntry* entry) const { return entry ? &Made(*entry) : nullptr; }

    std::vector<TEntry> FEntries;
    // True while the list holds exactly the built-in devices: their name order is then known.
    bool FBuiltInOnly = false;
    // Lookups may come from the simulator's thread too.
    mutable std::mutex FMaking;
};

// The one catalogue, built on first use.
const TDeviceList& DeviceCatalogue();

// The text the "Copy device list to clipboard." command puts on the clipboard: the sorted
// names for `mask`, each followed by CR LF.
std::string DeviceListText(THardwareMask mask);

} // namespace zel
