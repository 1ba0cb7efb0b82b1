// Makes a catalogue device's objects from its rows in DeviceTable.cpp.
#include "devices/DeviceObj.h"
#include "devices/DeviceTable.h"

#include <algorithm>

namespace zel::devicetable {

namespace {

// A fresh descriptor for every use: option sets never share one.
template <class TDescriptor>
std::unique_ptr<TDescriptor> MakeDescriptor(std::span<const TDescriptorRow> rows, std::uint8_t id) {
    if (id == 0)
        return nullptr;
    const TDescriptorRow& row = rows[id - 1u];
    return std::make_unique<TDescriptor>(
        std::string(row.WriteMap), std::string(row.ReadMap), std::string(row.WriteCommand),
        std::string(row.ReadCommand), std::string(row.DefaultValue));
}

std::unique_ptr<TDeviceOptions> MakeOptions(const TOptionRow& row) {
    return std::make_unique<TDeviceOptions>(row.Mask, row.Capabilities,
                                            MakeDescriptor<TFuseOptions>(LowFuseRows(), row.Low),
                                            MakeDescriptor<TLockBits>(LockBitsRows(), row.Lock),
                                            MakeDescriptor<TExtFuses>(ExtFuseRows(), row.Ext),
                                            MakeDescriptor<THighFuses>(HighFuseRows(), row.High),
                                            TTimings(row.EraseMs, row.FlashMs, row.EepromMs));
}

} // namespace

std::unique_ptr<TDevice> MakeDevice(const TDeviceRow& row) {
    std::vector<std::unique_ptr<TDeviceOptions>> options;
    options.push_back(MakeOptions(row.First));
    if (row.Second != NoSet)
        options.push_back(MakeOptions(row.Second));

    auto device = std::make_unique<TDevice>(std::string(row.Name), row.Mask, row.CalibrationBytes,
                                            row.FlashSize, row.EepromSize, std::move(options));
    device->PageSize = row.PageSize;
    device->EepromPageSize = row.EepromPageSize;
    const std::size_t signatureCount = row.Signatures[1].empty() ? 1 : 2;
    device->AddSignatures(std::span(row.Signatures).first(signatureCount));
    const auto aliasCount = static_cast<std::size_t>(
        std::ranges::count_if(row.Aliases, [](std::string_view a) { return !a.empty(); }));
    device->AddAliases(std::span(row.Aliases).first(aliasCount));
    device->BootSizeHelp = BootSizeText(row.BootSize);
    device->ClockHelp = ClockText(row.Clock);
    device->BodLevelHelp = BodLevelText(row.BodLevel);
    device->FuseFrameClass = row.Frame;
    device->FixedSckSpeed = row.FixedSckSpeed;
    device->ResetDelay = row.ResetDelay;
    return device;
}

} // namespace zel::devicetable
