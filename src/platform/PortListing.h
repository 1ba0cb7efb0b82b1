#pragma once
// The serial and parallel ports of this machine as --list-ports shows them: the name the
// programmer gives each (COM1, LPT1), its device path, what the system knows about the
// device behind it (USB vendor, product, serial number from sysfs) and whether this user
// may open it.

#include <ostream>
#include <string>
#include <vector>

namespace zel::platform {

struct TPortInfo {
    std::string Name;   // "COM1", "LPT1"
    std::string Path;   // "/dev/ttyUSB0"
    std::string About;  // "USB 0403:6001 FTDI FT232R USB UART serial A10K2BXY", or the kind
    std::string Access; // "may open", or why not
};

// The serial ports in the order of the COM table, then /dev/parport* as LPT1, LPT2 ...
std::vector<TPortInfo> ListPorts();
// One TAB-separated line per port.
void WritePortListing(std::ostream& out, const std::vector<TPortInfo>& ports);

// The name of the group that owns the node at `path`, empty when it cannot be told.
std::string NodeGroupName(const std::string& path);
// "may open", or why this user may not open the node for reading and writing.
std::string AccessText(const std::string& path);

} // namespace zel::platform
