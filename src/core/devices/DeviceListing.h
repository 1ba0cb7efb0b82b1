// Machine-readable listing of the device catalogue for users and scripts.
#pragma once

#include <iosfwd>

namespace zel {

class TDeviceList;

// One line per device in catalogue order, fields separated by one TAB: name, signature text,
// Flash, EEPROM, page and EEPROM page sizes, calibration bytes, hardware mask, frame class,
// "erase/eeprom/flash" delays in ms, avrdude's part names (comma-separated, empty when none),
// then one field per option set:
// MASK;0xCCCCCC;L=WriteMap,ReadMap,WriteCommand,ReadCommand,DefaultValue;H=...;X=...;K=...
// (only the descriptors the set has, in that order).
void WriteDeviceListing(std::ostream& out, const TDeviceList& devices);
// The same for the built-in catalogue.
void WriteDeviceListing(std::ostream& out);

} // namespace zel
