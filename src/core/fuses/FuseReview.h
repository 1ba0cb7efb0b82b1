#pragma once
// TFuseReview: what a fuse or lock-bit write changes on the chip, bit by bit. It compares
// the bytes about to be written with the chip's own (read just before) and marks the
// changes that can lock the chip out of in-system programming or stop it from running, so
// a person confirms those and nothing else.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

enum class TFuseByte { Low, High, Ext, Lock };

// The byte's name as the operation lines give it ("High Fuse").
std::string_view FuseByteName(TFuseByte byte);

// One byte of the write: its two layouts and both values as 8 characters '0'/'1', bit 7
// first. The chip's value is in the read layout (a read may place bits elsewhere or leave
// them out), the written one in the write layout.
struct TFuseReviewByte {
    TFuseByte Byte = TFuseByte::Low;
    std::string WriteMap;
    std::string ReadMap;
    std::string Written;
    std::optional<std::string> Chip; // nothing: the chip's value cannot be read
};

// Why a change is marked.
enum class TFuseRisk {
    None,
    ResetDisabled,     // RSTDISBL programmed: the reset pin becomes an I/O pin
    DebugWire,         // DWEN programmed: the reset pin carries debugWIRE
    SerialProgramming, // SPIEN unprogrammed: serial programming is off
    ClockSource,       // a clock the board may not have (external clock, crystal, RC parts)
    ClockDivider,      // CKDIV8 programmed: the chip runs at an eighth of its clock
    ReadLock,          // lock mode 3: Flash and EEPROM read back as a locked pattern
};

struct TFuseChange {
    TFuseByte Byte = TFuseByte::Low;
    int Bit = -1;        // bit number in the written byte; -1 for the clock source and lock mode
    char Letter = '\0';  // the map letter; '\0' for the clock source and lock mode
    std::string Name;    // "RSTDISBL", "Clock source", "Lock mode"
    std::string Meaning; // what the bit does when programmed
    std::string Was;     // "programmed", "unprogrammed", "unknown", or a clock source / lock mode
    std::string Becomes;
    TFuseRisk Risk = TFuseRisk::None;
    std::string Warning; // what the marked change does to the chip

    bool Marked() const { return Risk != TFuseRisk::None; }
    // "High Fuse bit 7 RSTDISBL (reset pin is I/O): unprogrammed -> programmed", with the
    // warning after it when marked.
    std::string Line() const;
};

struct TFuseReviewInput {
    std::vector<TFuseReviewByte> Bytes;
    std::string ClockHelp; // the device's clock text: line c describes CKSEL value c
    std::string SpeedName; // the ISP speed the chip is programmed at
};

class TFuseReview {
public:
    explicit TFuseReview(const TFuseReviewInput& input);

    const std::vector<TFuseChange>& Changes() const { return changes_; }
    bool AnyMarked() const;
    // The bytes to be written in the operation line's words (" Fuses=11100001 HighFuses=...").
    const std::string& Written() const { return written_; }

private:
    std::vector<TFuseChange> changes_;
    std::string written_;
};

// The kinds of clock a clock text's line names; only the internal ones need nothing on the
// board.
enum class TClockKind { Unknown, Internal, ExternalClock, Crystal, ExternalRC, Reserved };
TClockKind ClockKindOf(std::string_view clockLine);

// The bits of a requested byte that the write will not carry as asked (a bit the frame
// always writes one way, a fixed bit of the map), one text per bit: "SPIEN is written
// programmed, the value asked for unprogrammed". Both values in the write layout.
std::vector<std::string> BitsNotAsRequested(TFuseByte byte, std::string_view map,
                                            std::string_view requested, std::string_view written);

} // namespace zel
