#pragma once
// Serial numbers as a production run uses them: the settings the project stores, the bytes
// a serial number becomes, and the write into a buffer. The form that edits the settings is
// SerialNumberForm.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class THexList;
class TISPSettings;

// Section and idents of the serial-number settings in the project store.
inline constexpr std::string_view SerialSection = "CONFIG";
inline constexpr std::string_view SerialNumberIdent = "SERIALNUMBER";
inline constexpr std::string_view SerialLocIdent = "SERIALLOC";
inline constexpr std::string_view SerialModeIdent = "SERIALMODE";
inline constexpr std::string_view SerialSizeIdent = "SERIALSIZE";

// The choices of "Serial Numbering" and "Serial Number Size", by their index.
enum TSerialNumMode : int { snDisabled = 0, snFlash = 1, snEEPROM = 2 };
enum TSerialNumSize : int { sn2Byte = 0, sn3Byte = 1, sn4Byte = 2 };

struct TSerialNumberSettings {
    int Mode = snDisabled;
    int Size = sn2Byte;
    std::uint32_t Serial = 0;   // unsigned 32-bit
    std::uint32_t Location = 0; // byte address of the first serial byte

    // Every value defaults to 0; out-of-range choices read as their default.
    void Load(const TISPSettings& settings);
    void Store(TISPSettings& settings) const; // into the project store, decimal
    friend bool operator==(const TSerialNumberSettings&, const TSerialNumberSettings&) = default;
};

// 2, 3 or 4 bytes for the size choice.
std::uint32_t SerialByteCount(int sizeChoice);
// The largest serial number of a size: FFFF, FFFFFF or FFFFFFFF.
std::uint32_t LastSerial(int sizeChoice);
// "2 Byte", "3 Byte", "4 Byte".
std::string SerialSizeName(int sizeChoice);
// Upper-case hexadecimal with at least `digits` digits.
std::string SerialHex(std::uint32_t value, int digits = 1);

// The serial's bytes, most significant first (the lowest address gets the first digit pair).
// Raises EISPException naming the number and the size when it has more digits than the size
// holds: a cut serial would repeat another device's.
std::vector<std::uint8_t> SerialBytes(std::uint32_t serial, int sizeChoice);

// Room for every serial byte from the location on in a buffer of bufferSize bytes.
bool SerialLocationValid(std::uint32_t location, int sizeChoice, std::uint32_t bufferSize);

// Writes the serial bytes at the location; statuses stay. Raises as SerialBytes does, and
// with the buffer's out-of-range error before any byte is written when they do not fit.
void StoreSerial(THexList& buffer, const TSerialNumberSettings& settings);

// The serial number after `serial` for a size; raises EISPException when `serial` is the
// size's last value, since the next one would start again at 0 and repeat serials.
std::uint32_t NextSerial(std::uint32_t serial, int sizeChoice);

inline constexpr const char* LocationNotValidMessage =
    "Location is not valid! - Please enter another";

} // namespace zel
