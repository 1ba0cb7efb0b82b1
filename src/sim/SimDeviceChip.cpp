#include "devices/DeviceObj.h"

#include "base/TextCase.h"
#include "sim/SimChip.h"

#include <algorithm>

namespace zel::sim {

namespace {

TSimFuseSlot SlotOf(const TFuseOptions* descriptor) {
    TSimFuseSlot slot;
    if (descriptor == nullptr)
        return slot;
    slot.Present = true;
    slot.WriteMap = descriptor->WriteMap;
    slot.ReadMap = descriptor->ReadMap;
    slot.WriteCommand = descriptor->WriteCommand;
    slot.ReadCommand = descriptor->ReadCommand;
    slot.Value = BitsToByte(descriptor->DefaultValue);
    // A chip leaves the factory with SPIEN programmed, whatever default the program suggests.
    const auto k = slot.WriteMap.find('K');
    if (k != std::string::npos && k < 8)
        slot.Value = static_cast<std::uint8_t>(slot.Value & ~(0x80 >> k));
    slot.Factory = slot.Value;
    return slot;
}

// Read layouts where the datasheet differs from the program's read map: ATmega162's
// extended fuse (the map is one bit short and reads shifted), AT90PWM2/3/316 (BOOTSZ and
// BOOTRST read where they are written), AT90S2333/4433 (SPIEN read at bit 5).
struct TReadLayout {
    std::string_view Device;
    char Slot; // 'L', 'H', 'E'
    std::string_view ReadMap;
};
constexpr TReadLayout DatasheetReadLayouts[] = {
    {"ATmega162", 'E', "xxxdihgx"},  {"TRIVEXM162", 'E', "xxxdihgx"},
    {"AT90PWM2/3", 'E', "lmno1PON"}, {"AT90PWM316", 'E', "lmno1PON"},
    {"AT90S2333", 'L', "xxKIHCBA"},  {"AT90S4433", 'L', "xxKIHCBA"},
};

// Devices whose SPIEN fuse serial programming cannot change.
constexpr std::string_view SpienFixedDevices[] = {"ATtiny12"};

// The CKSEL values whose clock text is an external clock signal: one line per value, "BITS :
// text", lines separated by CR LF.
std::uint16_t ExternalClockValues(std::string_view help) {
    std::uint16_t values = 0;
    while (!help.empty()) {
        const auto end = help.find('\n');
        std::string_view line = help.substr(0, end);
        help = end == std::string_view::npos ? std::string_view{} : help.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        const auto colon = line.find(" : ");
        if (colon == std::string_view::npos || colon == 0 || colon > 4)
            continue;
        int value = 0;
        bool binary = true;
        for (char c : line.substr(0, colon)) {
            binary = binary && (c == '0' || c == '1');
            value = value * 2 + (c == '1' ? 1 : 0);
        }
        if (binary && line.substr(colon + 3).starts_with("External Clock"))
            values = static_cast<std::uint16_t>(values | (1u << value));
    }
    return values;
}

std::array<std::uint8_t, 3> SignatureBytes(const TDevice& device) {
    std::array<std::uint8_t, 3> bytes{0xFF, 0xFF, 0xFF};
    if (device.Signatures.empty())
        return bytes;
    const std::string& text = device.Signatures.front();
    for (std::size_t i = 0; i < 3 && text.size() >= 2 * i + 2; ++i)
        bytes[i] = HexPairToByte(std::string_view(text).substr(2 * i, 2));
    return bytes;
}

// Factory values a little off the nominal 0x80, different per chip (from its signature) and
// per byte, as on real parts: 0x60 ... 0x9F for the first byte, then 11 higher each.
std::array<std::uint8_t, 4> FactoryCalibration(const std::array<std::uint8_t, 3>& signature) {
    const unsigned base = 0x60 + (signature[1] * 31u + signature[2] * 7u) % 0x40;
    std::array<std::uint8_t, 4> bytes{};
    for (unsigned i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(base + 11 * i);
    return bytes;
}

} // namespace

TSimChipParams SimChipParamsFromDevice(const TDevice& device, std::uint8_t mask) {
    TSimChipParams params;
    params.Name = device.Name;
    params.FlashSize = static_cast<std::uint32_t>(std::max(device.FlashSize, 0));
    params.EepromSize = static_cast<std::uint32_t>(std::max(device.EepromSize, 0));
    params.PageSize = static_cast<std::uint32_t>(std::max(device.PageSize, 0));
    params.EepromPageSize = static_cast<std::uint32_t>(std::max(device.EepromPageSize, 0));
    params.Signature = SignatureBytes(device);
    const TDeviceOptions* options = device.FindOptions(mask);
    if (options == nullptr && !device.Options.empty())
        options = device.Options.front().get();
    std::size_t calibration = static_cast<std::size_t>(std::max(device.CalibrationBytes, 0));
    if (options != nullptr) {
        params.LowFuse = SlotOf(options->LowFuse.get());
        params.HighFuse = SlotOf(options->HighFuse.get());
        params.ExtFuse = SlotOf(options->ExtFuse.get());
        params.LockBits = SlotOf(options->LockBits.get());
        if ((options->Capabilities & dcCalibrationByte) != 0)
            calibration = std::max<std::size_t>(calibration, 1);
        if ((options->Capabilities & dcFourCalibrationBytes) != 0)
            calibration = 4;
        if ((options->Capabilities & dcPagedFlash) == 0)
            params.PageSize = 0;
    }
    const std::array<std::uint8_t, 4> factory = FactoryCalibration(params.Signature);
    calibration = std::min(calibration, factory.size());
    params.Calibration.assign(factory.begin(),
                              factory.begin() + static_cast<std::ptrdiff_t>(calibration));
    for (const TReadLayout& layout : DatasheetReadLayouts) {
        if (layout.Device != device.Name)
            continue;
        TSimFuseSlot& slot = layout.Slot == 'L'   ? params.LowFuse
                             : layout.Slot == 'H' ? params.HighFuse
                                                  : params.ExtFuse;
        slot.ReadMap = std::string(layout.ReadMap);
    }
    params.SpienFixed =
        std::ranges::find(SpienFixedDevices, device.Name) != std::end(SpienFixedDevices);
    params.ExternalClockValues = ExternalClockValues(device.ClockHelp);
    params.FlashDelayMs = static_cast<std::uint32_t>(std::max(device.FlashDelay, 0));
    params.EepromDelayMs = static_cast<std::uint32_t>(std::max(device.EepromDelay, 0));
    params.EraseDelayMs = static_cast<std::uint32_t>(std::max(device.EraseDelay, 0));
    return params;
}

} // namespace zel::sim

#include "sim/SimBoard.h"

#include <cctype>
#include <stdexcept>

namespace zel::sim {

namespace {

// Any catalogue device, whatever programmer types list it, by name or else by alias.
const TDevice& CatalogueDevice(const std::string& name) {
    const TDeviceList& list = DeviceCatalogue();
    for (int i = 0; i < list.DeviceCount(); ++i) {
        if (SameText(list.DeviceAt(i).Name, name))
            return list.DeviceAt(i);
    }
    for (int i = 0; i < list.DeviceCount(); ++i) {
        if (list.DeviceAt(i).HasAlias(name))
            return list.DeviceAt(i);
    }
    throw std::invalid_argument("no device \"" + name + "\" in the catalogue");
}

} // namespace

std::unique_ptr<TSimBoard> TSimBoard::ForDevice(const TDevice& device, TSimFaults faults) {
    const TDevice& target = faults.Chip.empty() ? device : CatalogueDevice(faults.Chip);
    return std::make_unique<TSimBoard>(SimChipParamsFromDevice(target), std::move(faults));
}

std::unique_ptr<TSimBoard> TSimBoard::ForDeviceName(const std::string& name, TSimFaults faults) {
    return ForDevice(CatalogueDevice(name), std::move(faults));
}

} // namespace zel::sim
