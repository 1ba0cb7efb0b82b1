#pragma once
// The simulated target chip: memories, signature, fuse and lock bytes, calibration bytes,
// and the AVR serial-programming instructions that the board forwards to it.
//
// Inner choices:
// - Flash is programmed the way the silicon does it: a write can only clear bits (the new
//   value is old AND written), so writing twice without a chip erase fails verification.
//   EEPROM writes replace the byte (the EEPROM erases itself before writing).
// - Addresses beyond a memory wrap around its size (the chip ignores the upper address
//   lines); a chip without that memory reads 0xFF and ignores writes.
// - The extended address register (instruction 0x4D) supplies Flash byte-address bit 17 and
//   up; it is cleared by programming enable and by a board reset.
// - Fuse and lock bytes are kept as written, in the layout of the descriptor's write map.
//   A read gives the chip's own bits in its datasheet's read layout (the descriptor's read
//   map, mended where the datasheet differs): a letter gives that bit as the chip holds it,
//   a fixed '0'/'1' gives itself, 'x' and unknown letters read as 1; SPIEN ('K') where no
//   write can reach it reads programmed, as on every chip that answers at all. When one read
//   instruction matches several descriptors (older devices read fuse and lock bits with one
//   instruction) the byte is combined from all of them.
// - Instructions are decoded against the chip's own templates, so a chip made from another
//   device (fault chip=NAME) answers in its own forms. When the older form "AC??XXXX" is
//   shared by the fuse and lock writes, a data byte with its top three bits set (111xxxxx)
//   is a lock write, anything else a fuse write. 0xAC 0x53 is programming enable and
//   0xAC 100xxxxx chip erase.
// - Chip erase sets Flash and EEPROM to 0xFF (EEPROM is kept when the EESAVE fuse bit 'Q'
//   is programmed) and the lock byte to 0xFF; fuses stay.
// - Lock bits (LB1 'T', LB2 'U') can only be programmed; a chip erase alone clears them.
//   Mode 2 (one of them programmed) ignores Flash and EEPROM writes, mode 3 (both) also
//   reads every Flash and EEPROM byte as the low byte of its address (the locked pattern).
//   Devices with a lock write of their own ("ACFF..", "ACE0..") also ignore fuse writes in
//   modes 2 and 3, as their datasheets say; the older shared form does not lock fuses.
//   Boot lock bits are kept but not enforced (they guard self-programming, not ISP).
// - The fuses take effect at programming enable (the reset before it): RSTDISBL ('D')
//   programmed, SPIEN ('K') unprogrammed, or a CKSEL value whose clock text is an
//   "External Clock" (the simulated target has its crystal and internal oscillators, no
//   clock generator) leaves the chip locked out: programming enable gets no echo and every
//   instruction reads 0xFF until the fuses are restored behind its back (HighVoltageRecover).
// - Devices whose datasheet puts SPIEN out of reach of serial programming (ATtiny12) keep
//   it whatever a fuse write carries.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zel {
class TDevice;
}

namespace zel::sim {

// One fuse byte or the lock byte: the descriptor strings and the power-on value.
struct TSimFuseSlot {
    bool Present = false;
    std::string WriteMap;
    std::string ReadMap;
    std::string WriteCommand;
    std::string ReadCommand;
    std::uint8_t Value = 0xFF;
    std::uint8_t Factory = 0xFF; // the value the chip left the factory with
};

// Everything the chip needs to know about its device, as plain values.
struct TSimChipParams {
    std::string Name;
    std::uint32_t FlashSize = 0;
    std::uint32_t EepromSize = 0;
    std::uint32_t PageSize = 0;       // 0: Flash written byte by byte
    std::uint32_t EepromPageSize = 0; // 0: none
    std::array<std::uint8_t, 3> Signature{0xFF, 0xFF, 0xFF};
    TSimFuseSlot LowFuse;
    TSimFuseSlot HighFuse;
    TSimFuseSlot ExtFuse;
    TSimFuseSlot LockBits;
    std::vector<std::uint8_t> Calibration; // read with 0x38 00 i; beyond the list 0xFF
    // CKSEL values (bit v for value v) that need a clock the simulated target lacks.
    std::uint16_t ExternalClockValues = 0;
    bool SpienFixed = false; // SPIEN cannot be changed over serial programming
    // Write times in ms, charged only by the real-time model.
    std::uint32_t FlashDelayMs = 0;
    std::uint32_t EepromDelayMs = 0;
    std::uint32_t EraseDelayMs = 0;
};

// The programmer type the simulated board stands for when it picks a device's option set.
inline constexpr std::uint8_t SimHardwareMask = 4;

// The chip parameters of a catalogue device, seen through the option set for `mask` (the first
// option set when none meets it). Signature: the first of the device's signatures.
TSimChipParams SimChipParamsFromDevice(const TDevice& device, std::uint8_t mask = SimHardwareMask);

// Which commands of the board an instruction comes from, so the chip picks the matching
// descriptor: fuse writes and reads ('F', 'f'), lock writes and reads ('L', 'l'), or a raw
// instruction ('I') decoded against everything.
enum class TSimAccess { Any, Fuse, Lock };

class TSimChip {
public:
    explicit TSimChip(TSimChipParams params);
    // The chip of a catalogue device, as SimChipParamsFromDevice describes it.
    explicit TSimChip(const TDevice& device) : TSimChip(SimChipParamsFromDevice(device)) {}

    const TSimChipParams& Params() const { return params_; }

    // Executes one 4-byte instruction; returns the byte the chip shifts out during the
    // fourth byte.
    std::uint8_t Instruction(std::array<std::uint8_t, 4> bytes,
                             TSimAccess access = TSimAccess::Any);

    // Bulk access used by the board's block commands. Flash addresses are byte addresses.
    std::uint8_t ReadFlash(std::uint32_t address) const;
    // The bytes at address, address + 1, ... into `into`.
    void ReadFlash(std::uint32_t address, std::span<std::uint8_t> into) const;
    void ProgramFlash(std::uint32_t address, std::uint8_t value);
    // The bytes of a block or page record at address, address + 1, ...
    void ProgramFlash(std::uint32_t address, std::span<const std::uint8_t> values);
    std::uint8_t ReadEeprom(std::uint32_t address) const;
    void WriteEeprom(std::uint32_t address, std::uint8_t value);
    void ChipErase();
    std::uint8_t SignatureByte(std::uint32_t index) const;
    std::uint8_t CalibrationByte(std::uint32_t index) const;

    std::uint32_t ExtendedAddress() const { return extendedAddress_; }
    void ResetExtendedAddress() { extendedAddress_ = 0; }

    // A Flash cell that keeps its old value on writes and erase (fault stuck=ADDR).
    void AddStuckCell(std::uint32_t address) { stuck_.push_back(address); }
    // Chip erase does nothing (fault no-erase).
    void SetEraseDisabled(bool disabled) { eraseDisabled_ = disabled; }

    // Direct views for tests and for preloading contents.
    std::span<std::uint8_t> Flash() { return flash_; }
    std::span<std::uint8_t> Eeprom() { return eeprom_; }
    std::span<const std::uint8_t> Flash() const { return flash_; }
    std::span<const std::uint8_t> Eeprom() const { return eeprom_; }
    std::uint8_t LowFuse() const { return params_.LowFuse.Value; }
    std::uint8_t HighFuse() const { return params_.HighFuse.Value; }
    std::uint8_t ExtFuse() const { return params_.ExtFuse.Value; }
    std::uint8_t LockByte() const { return params_.LockBits.Value; }
    int ChipErases() const { return chipErases_; }

    // The lock mode of the lock bits: 1 (none), 2 (no more writes), 3 (no reads either).
    int LockMode() const;
    // Programming enable after the reset before it: the fuses take effect; false (no echo)
    // when they lock the chip out.
    bool ProgrammingEnable();
    // True when the fuses as they stand would lock the chip out at the next reset.
    bool FusesLockOut() const;
    bool LockedOut() const { return lockedOut_; }
    // A high-voltage programmer restores the factory fuses (memories and lock bits stay).
    void HighVoltageRecover();

    // The fuse and lock bytes (low, high, extended, lock) as the chip holds them, for
    // keeping the chip's state; Restore sets them back as they were.
    std::array<std::uint8_t, 4> FuseBytes() const;
    void RestoreFuseBytes(const std::array<std::uint8_t, 4>& bytes);
    // Counts every change of memories, fuses or lock bits (to know when to keep the state).
    std::uint64_t Revision() const { return revision_; }

private:
    std::uint32_t FlashIndex(std::uint32_t address) const;
    bool IsStuck(std::uint32_t index) const;
    bool EepromSaved() const;
    bool WriteByTemplate(const std::array<std::uint8_t, 4>& bytes, TSimAccess access);
    bool ReadByTemplate(const std::array<std::uint8_t, 4>& bytes, TSimAccess access,
                        std::uint8_t& result) const;
    bool FixedInstruction(const std::array<std::uint8_t, 4>& bytes, std::uint8_t& result);
    void WriteSlot(TSimFuseSlot& slot, std::uint8_t value);
    int LetterBit(char letter) const; // a fuse bit by its letter: 0, 1, or -1 when none

    TSimChipParams params_;
    std::vector<std::uint8_t> flash_;
    std::vector<std::uint8_t> eeprom_;
    std::vector<std::uint32_t> stuck_;
    std::vector<int> pageBuffer_; // bytes loaded with 0x40/0x48 on a paged chip; -1: none
    std::uint32_t extendedAddress_ = 0;
    std::uint8_t lb1Mask_ = 0; // LB1's bit in the lock byte; 0: the map has none
    std::uint8_t lb2Mask_ = 0;
    bool eraseDisabled_ = false;
    bool lockedOut_ = false;
    int chipErases_ = 0;
    std::uint64_t revision_ = 0;
};

// Reads a fuse or lock byte through its read map, as the chip answers a read instruction.
std::uint8_t ReadThroughMaps(std::span<const TSimFuseSlot* const> slots);

} // namespace zel::sim
