#include "devices/DeviceListing.h"

#include "devices/DeviceObj.h"

#include <cstdio>
#include <ostream>

namespace zel {

namespace {

void WriteDescriptor(std::ostream& out, char letter, const TFuseOptions* descriptor) {
    if (!descriptor)
        return;
    out << ';' << letter << '=' << descriptor->WriteMap << ',' << descriptor->ReadMap << ','
        << descriptor->WriteCommand << ',' << descriptor->ReadCommand << ','
        << descriptor->DefaultValue;
}

void WriteOptions(std::ostream& out, const TDeviceOptions& options) {
    char capabilities[16];
    std::snprintf(capabilities, sizeof capabilities, "0x%06X",
                  static_cast<unsigned>(options.Capabilities));
    out << static_cast<unsigned>(options.HardwareMask) << ';' << capabilities;
    WriteDescriptor(out, 'L', options.LowFuse.get());
    WriteDescriptor(out, 'H', options.HighFuse.get());
    WriteDescriptor(out, 'X', options.ExtFuse.get());
    WriteDescriptor(out, 'K', options.LockBits.get());
}

} // namespace

void WriteDeviceListing(std::ostream& out, const TDeviceList& devices) {
    for (int i = 0; i < devices.DeviceCount(); ++i) {
        const TDevice& device = devices.DeviceAt(i);
        out << device.Name << '\t' << device.SignatureText() << '\t' << device.FlashSize << '\t'
            << device.EepromSize << '\t' << device.PageSize << '\t' << device.EepromPageSize << '\t'
            << device.CalibrationBytes << '\t' << static_cast<unsigned>(device.HardwareMask) << '\t'
            << FrameClassName(device.FuseFrameClass) << '\t' << device.EraseDelay << '/'
            << device.EepromDelay << '/' << device.FlashDelay << '\t';
        for (std::size_t a = 0; a < device.Aliases.size(); ++a)
            out << (a == 0 ? "" : ",") << device.Aliases[a];
        for (const auto& options : device.Options) {
            out << '\t';
            WriteOptions(out, *options);
        }
        out << '\n';
    }
}

void WriteDeviceListing(std::ostream& out) {
    WriteDeviceListing(out, DeviceCatalogue());
}

} // namespace zel
