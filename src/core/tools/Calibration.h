#pragma once
// RC oscillator calibration: where the factory calibration bytes go in the buffers (the
// project's "Calibration" section), reading them from the programmer and placing them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class THexList;
class TISPSettings;
class TISPProgrammer;

inline constexpr std::string_view CalibrationSection = "Calibration";
inline constexpr std::string_view CalibrationLocatedIdent = "Located";
inline constexpr std::string_view CalibrationLocationIdent = "Location";

// "Calibration"/"Located": where the bytes go.
enum TCalibrationKind : int {
    ckNotChosen = 0,     // nothing is written
    ckEndOfFlash = 1,    // the form fills in Flash size - 1
    ckEndOfEEPROM = 2,   // the form fills in EEPROM size - 1
    ckCustomFlash = 3,   // the user types the address
    ckCustomEEPROM = 4,  // idem, in EEPROM
    ckLoadImmediate = 5, // LDI r16 with the byte, written into Flash; from a project file only
};

struct TCalibrationSettings {
    int Located = ckNotChosen;
    std::int64_t Location = -1; // the address of the last calibration byte; -1: never chosen

    void Load(const TISPSettings& settings);
    void Store(TISPSettings& settings) const; // into the project store
    friend bool operator==(const TCalibrationSettings&, const TCalibrationSettings&) = default;
};

// Which calibration reads the device's option set offers.
struct TCalibrationCapabilities {
    bool One = false;  // dcCalibrationByte
    bool Four = false; // dcFourCalibrationBytes
};

// CopyCalibration: reads the byte(s) and writes them at the stored place; statuses stay.
// Four bytes end on the address (raised to 3 when lower); one byte goes to the address;
// kind 5 writes the instruction LDI r16, c as a little-endian word at the address. Every
// byte is checked against its buffer before the first is written: a place outside raises
// EISPException and leaves both buffers as they were. Returns the bytes written, in order.
std::vector<std::uint8_t> CopyCalibration(TISPProgrammer& programmer,
                                          TCalibrationCapabilities capabilities,
                                          const TCalibrationSettings& place, THexList& flash,
                                          THexList& eeprom);

// "Calibration Bytes are: " and, per byte i, CR LF "0x0" i (2 hex digits) "=" the byte.
std::string CalibrationBytesText(std::string_view hexBytes);

} // namespace zel
