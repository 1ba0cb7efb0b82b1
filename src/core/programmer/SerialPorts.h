#pragma once
// How the serial driver reaches a port, and which device each COM name stands for.
//
// The session installs a port factory in its serial ports: the termios backend for real
// ports, or the simulator's port for a simulated session. Ports are named as on the original
// system ("COM3", or "\\.\COM4" from COM4 on); the port table turns such a name into a
// device path: by default the system's serial devices in a stable order (COM1 is the
// first), and a pin can tie COMn to any path (a /dev/serial/by-id link, a pseudo-terminal).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "programmer/SerialPort.h"

namespace zel {

class TISPSettings;

using TSerialPortFactory = std::function<std::unique_ptr<ISerialPort>()>;
// Lists the system's serial device paths in their stable order.
using TSerialDeviceLister = std::function<std::vector<std::string>()>;

inline constexpr std::string_view ComPortsSection = "COMPORTS";

// The session's serial ports: the factory that makes them, the lister of the system's
// devices and the COM pins. Guarded, since a pseudo-terminal test may ask from its thread.
class TSerialPorts {
public:
    // Installs the factory (an empty one puts back the default, whose ports fail to open
    // with EComError) and returns the one it replaces.
    TSerialPortFactory SetFactory(TSerialPortFactory factory);
    std::unique_ptr<ISerialPort> MakePort() const;
    bool HasFactory() const;

    TSerialDeviceLister SetLister(TSerialDeviceLister lister);

    // Pins set by the program (a simulated session's pseudo-terminal); they win over stored
    // ones.
    void SetPin(int number, std::string path); // an empty path removes the pin
    void ClearPins();
    // Pins stored in the settings: section COMPORTS, idents COM1, COM2 ... with a path each.
    void LoadPins(const TISPSettings& settings);

    // The current table from the installed lister and all pins.
    std::vector<TComPortEntry> Table() const;
    // The device path a port name stands for: a COM name through the table, an absolute
    // path as it is; empty when the table has no such COM port.
    std::string Resolve(std::string_view name) const;

private:
    mutable std::mutex lock_;
    TSerialPortFactory factory_;
    TSerialDeviceLister lister_;
    std::map<int, std::string> programPins_;
    std::map<int, std::string> storedPins_;
};

// The COM number of "COM3", "com3" or "\\.\COM12"; 0 when the name is no COM name.
int ComPortNumber(std::string_view name);
// "COM" + number, with "\\.\" in front from COM4 on, as the driver names its port.
std::string ComPortDeviceName(int number);

// The table: `devices` numbered from COM1 in their order, then the pins replace or add
// entries. Sorted by COM number.
std::vector<TComPortEntry> BuildComPortTable(const std::vector<std::string>& devices,
                                             const std::map<int, std::string>& pins);
} // namespace zel
