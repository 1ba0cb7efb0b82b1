#include "devices/DeviceObj.h"

#include "base/TextCase.h"
#include "devices/DeviceTable.h"

#include <algorithm>
#include <stdexcept>

namespace zel {

namespace {

int HexDigitValue(char c) {
    c = LowCaseAscii(c);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string_view FrameClassName(TFuseFrameClass frameClass) {
    switch (frameClass) {
    case TFuseFrameClass::TBaseFuseForm:
        return "TBaseFuseForm";
    case TFuseFrameClass::TMapFuseFrame:
        return "TMapFuseFrame";
    case TFuseFrameClass::TMega103FuseFrame:
        return "TMega103FuseFrame";
    case TFuseFrameClass::TTiny1011FuseFrame:
        return "TTiny1011FuseFrame";
    case TFuseFrameClass::TTiny2FuseFrame:
        return "TTiny2FuseFrame";
    case TFuseFrameClass::TS8535Tiny22FuseFrame:
        return "TS8535Tiny22FuseFrame";
    case TFuseFrameClass::TMega83163FuseFrame:
        return "TMega83163FuseFrame";
    }
    return "TBaseFuseForm";
}

TFuseOptions::TFuseOptions(std::string writeMap, std::string readMap, std::string writeCommand,
                           std::string readCommand, std::string defaultValue)
    : WriteCommand(std::move(writeCommand)), ReadCommand(std::move(readCommand)),
      ReadMap(std::move(readMap)), WriteMap(std::move(writeMap)),
      DefaultValue(std::move(defaultValue)) {}

std::string ByteToBits(std::uint8_t value) {
    std::string bits(8, '0');
    for (int i = 0; i < 8; ++i) {
        if (value & (0x80 >> i))
            bits[static_cast<std::size_t>(i)] = '1';
    }
    return bits;
}

std::uint8_t BitsToByte(std::string_view bits) {
    std::uint8_t value = 0;
    for (char c : bits)
        value = static_cast<std::uint8_t>((value << 1) | (c == '1' ? 1 : 0));
    return value;
}

std::uint8_t HexPairToByte(std::string_view pair) {
    if (pair.size() < 2)
        return 0;
    const int high = HexDigitValue(pair[0]);
    const int low = HexDigitValue(pair[1]);
    if (high < 0 || low < 0)
        return 0;
    return static_cast<std::uint8_t>(high * 16 + low);
}

TDeviceOptions::TDeviceOptions(THardwareMask hardwareMask, TDeviceCapabilities capabilities,
                               std::unique_ptr<TFuseOptions> lowFuse,
                               std::unique_ptr<TLockBits> lockBits,
                               std::unique_ptr<TExtFuses> extFuse,
                               std::unique_ptr<THighFuses> highFuse, TTimings timings)
    : HardwareMask(hardwareMask), Timings(timings), LowFuse(std::move(lowFuse)),
      LockBits(std::move(lockBits)), ExtFuse(std::move(extFuse)), HighFuse(std::move(highFuse)),
      Capabilities(capabilities) {}

TDevice::TDevice(std::string name, THardwareMask hardwareMask, std::int32_t calibrationBytes,
                 std::int32_t flashSize, std::int32_t eepromSize,
                 std::vector<std::unique_ptr<TDeviceOptions>> options)
    : FlashSize(flashSize), EepromSize(eepromSize), Name(std::move(name)),
      HardwareMask(hardwareMask), CalibrationBytes(calibrationBytes), Options(std::move(options)) {
    if (Options.empty() || !Options.front())
        throw std::invalid_argument("TDevice " + Name + ": no option set");
    // The first set supplies the delays even when another set applies to the programmer.
    const TTimings& timings = Options.front()->Timings;
    EraseDelay = timings.EraseDelay;
    EepromDelay = timings.EepromDelay;
    FlashDelay = timings.FlashDelay;
}

void TDevice::AddSignatures(std::span<const std::string_view> signatures) {
    for (std::string_view signature : signatures)
        Signatures.emplace_back(signature);
}

void TDevice::AddAliases(std::span<const std::string_view> aliases) {
    for (std::string_view alias : aliases)
        Aliases.emplace_back(alias);
}

bool TDevice::HasAlias(std::string_view text) const {
    return std::ranges::any_of(Aliases,
                               [text](const std::string& alias) { return SameText(alias, text); });
}

const TDeviceOptions* TDevice::FindOptions(THardwareMask mask) const {
    const TDeviceOptions* found = nullptr;
    for (const auto& options : Options) {
        if (MasksMeet(options->HardwareMask, mask))
            found = options.get();
    }
    return found;
}

bool TDevice::HasCapability(THardwareMask mask, TDeviceCapabilities flag) const {
    const TDeviceOptions* options = FindOptions(mask);
    return options != nullptr && (options->Capabilities & flag) != 0;
}

bool TDevice::IsKnownSignature(std::string_view text) const {
    return std::find(Signatures.begin(), Signatures.end(), text) != Signatures.end();
}

std::string TDevice::SignatureText() const {
    std::string text;
    for (const std::string& signature : Signatures) {
        if (!text.empty())
            text += " - ";
        text += signature;
    }
    return text;
}

TDeviceList::TDeviceList(TDeviceList&& other) noexcept
    : FEntries(std::move(other.FEntries)), FBuiltInOnly(other.FBuiltInOnly) {}

int TDeviceList::AddDevice(std::unique_ptr<TDevice> device) {
    FEntries.push_back({nullptr, std::move(device)});
    FBuiltInOnly = false;
    return static_cast<int>(FEntries.size()) - 1;
}

void TDeviceList::BuildCatalogue() {
    const bool empty = FEntries.empty();
    for (const devicetable::TDeviceRow& row : devicetable::DeviceRows())
        FEntries.push_back({&row, nullptr});
    FBuiltInOnly = empty;
}

std::string_view TDeviceList::EntryName(const TEntry& entry) {
    return entry.Row ? entry.Row->Name : std::string_view(entry.Device->Name);
}

THardwareMask TDeviceList::EntryMask(const TEntry& entry) {
    return entry.Row ? entry.Row->Mask : entry.Device->HardwareMask;
}

bool TDeviceList::EntryHasAlias(const TEntry& entry, std::string_view name) {
    if (!entry.Row)
        return entry.Device->HasAlias(name);
    return std::ranges::any_of(entry.Row->Aliases, [name](std::string_view alias) {
        return !alias.empty() && SameText(alias, name);
    });
}

std::string TDeviceList::EntrySignatureText(const TEntry& entry) {
    if (!entry.Row)
        return entry.Device->SignatureText();
    // As TDevice::SignatureText joins the signatures the made object would get.
    const auto& signatures = entry.Row->Signatures;
    std::string text(signatures[0]);
    if (!signatures[1].empty()) {
        if (!text.empty())
            text += " - ";
        text += signatures[1];
    }
    return text;
}

const TDevice& TDeviceList::Made(const TEntry& entry) const {
    if (!entry.Row)
        return *entry.Device;
    const std::lock_guard lock(FMaking);
    if (!entry.Device)
        entry.Device = devicetable::MakeDevice(*entry.Row);
    return *entry.Device;
}

const TDevice* TDeviceList::FindDevice(std::string_view name, THardwareMask mask) const {
    const TEntry* found = nullptr;
    for (const TEntry& entry : FEntries) {
        if (MasksMeet(EntryMask(entry), mask) && SameText(EntryName(entry), name))
            found = &entry;
    }
    return Made(found);
}

const TDevice* TDeviceList::FindDeviceByNameOrAlias(std::string_view name,
                                                    THardwareMask mask) const {
    if (const TDevice* device = FindDevice(name, mask))
        return device;
    const TEntry* found = nullptr;
    for (const TEntry& entry : FEntries) {
        if (MasksMeet(EntryMask(entry), mask) && EntryHasAlias(entry, name))
            found = &entry;
    }
    return Made(found);
}

const TDevice* TDeviceList::FirstDevice(THardwareMask mask) const {
    for (const TEntry& entry : FEntries) {
        if (MasksMeet(EntryMask(entry), mask))
            return &Made(entry);
    }
    return nullptr;
}

std::vector<std::string> TDeviceList::DeviceNames(THardwareMask mask, TNameOrder order) const {
    std::vector<std::string> names;
    if (FBuiltInOnly) {
        // The rows' name orders are worked out when the program is built.
        for (const std::uint8_t index : devicetable::DeviceRowsByName(order)) {
            const TEntry& entry = FEntries[index];
            if (MasksMeet(EntryMask(entry), mask))
                names.emplace_back(EntryName(entry));
        }
        return names;
    }
    for (const TEntry& entry : FEntries) {
        if (MasksMeet(EntryMask(entry), mask))
            names.emplace_back(EntryName(entry));
    }
    if (order == TNameOrder::Natural)
        std::stable_sort(names.begin(), names.end(), LessNatural);
    else
        std::stable_sort(names.begin(), names.end(), LessText);
    return names;
}

const TDevice* TDeviceList::FindDeviceBySignature(std::string_view signature) const {
    if (signature.empty())
        return nullptr;
    for (const TEntry& entry : FEntries) {
        if (EntrySignatureText(entry).find(signature) != std::string::npos)
            return &Made(entry);
    }
    return nullptr;
}

std::string TDeviceList::DeviceNameFromSignature(std::string_view signature) const {
    const TDevice* device = FindDeviceBySignature(signature);
    return device ? device->Name : std::string("Unknown");
}

const TDeviceList& DeviceCatalogue() {
    static const TDeviceList catalogue = [] {
        TDeviceList list;
        list.BuildCatalogue();
        return list;
    }();
    return catalogue;
}

std::string DeviceListText(THardwareMask mask) {
    std::string text;
    for (const std::string& name : DeviceCatalogue().DeviceNames(mask)) {
        text += name;
        text += "\r\n";
    }
    return text;
}

} // namespace zel
