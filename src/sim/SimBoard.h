#pragma once
// The simulated programmer board: its firmware's command set over a byte stream, with a
// simulated target chip behind it. The parallel and serial sides (SimParallelPort.h,
// SimSerialPort.h, SimPtyServer.h) only move bytes in and out of it.
//
// Inner choices:
// - Address counter: 17 bits of byte address. 'A' sets bits 15..0 and keeps bit 16, 'z'
//   sets bit 16 (the bank), and the counter runs on through the bank when a read or a
//   block crosses 64 KiB. Flash above 128 KiB takes bit 17 and up from the chip's extended
//   address register (instruction 0x4D, sent with 'I'); the 17-bit counter wraps to 0 there.
//   'B' (64 bytes), 'b' and 'g' (64 bytes) advance the counter by the bytes they move;
//   EEPROM uses the low 16 bits of the same counter.
// - 'Q' page records address byte page-number x record-size inside the current 128 KiB
//   (extended address); a size byte of 0 means 256. 'G' records carry their own address.
//   Pages and blocks are written as they arrive; the one reply follows the last record.
// - 'z' answers 0x0D (the driver does not check it); 'v' answers major, minor, 0x0D.
// - 'I' bytes form 4-byte instructions; any other command starts a new instruction. The
//   byte sent back is 0x00 for the first byte, the previous byte for the second and
//   third, and the chip's answer for the fourth, as the target shifts them out.
// - 'F' and 'f' forward the instruction (b1, b2, 0x00, b4) and (b1, b2, b3, 0x00), 'L' the
//   instruction (0xAC, b2, 0x00, b4); 'l' sends 0x58 00 00 00, 'K' 0x38 00 00 00,
//   's' 0x30 00 i 00, 'E' 0xAC 0x80 00 00.
// - Target commands ('B','Q','G','g','b','E','s','F','f','L','l','K','I') need programming
//   mode: without it, or without a target, they still deliver their data bytes (0xFF) and
//   end with '?','C'. Every error reply ends programming mode, as the driver assumes.
// - An unknown command answers '?','?'.
// - bad-checksum and verify-fail hit writes only: each 'B' block, 'Q' or 'G' record and
//   fuse or lock write ('F', 'L') is one write, counted over the board's life (word@N: only
//   the Nth). A record that fails is not written under bad-checksum and written under
//   verify-fail; the rest of that command is taken in but not written, and its one reply
//   is the error.
// - With a state file (state=FILE) the chip is read from it when the board is made (a
//   missing file is a fresh chip) and the file is written whole (a temporary file renamed
//   over it) at the end of every command that changed the chip; hv-recover is applied after
//   reading it. A command the board is inside when it is destroyed is kept there too, and
//   the next board goes on inside it: the board on a bench stays powered between runs.
// - garble=N and stall=N count the bytes sent over the board's whole life, the
//   identification text included. stuck= and no-erase are handed to the chip when the
//   board is made; later, use Chip().AddStuckCell / SetEraseDisabled.
// - One board serves one side: the parallel port holds it in reset until pin 1 rises.
// - The 'T', 'X' and 'O' parameters are kept (Parameters()); the real-time model charges
//   the 'T' delays (the chip's own when 0): per page, per byte-wise Flash byte, per EEPROM
//   block on paged EEPROM or per EEPROM byte otherwise, and the erase delay.

#include "sim/SimChip.h"
#include "sim/SimFaults.h"
#include "sim/SimState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zel {
class TDevice;
}

namespace zel::sim {

// One command as the board received it: the command byte and every data byte after it.
struct TSimCommandRecord {
    char Command = 0;
    std::vector<std::uint8_t> Data;
    bool operator==(const TSimCommandRecord&) const = default;
};

// What the board received and sent since it was made (or since ClearLog).
struct TSimLog {
    std::vector<std::uint8_t> Received;
    std::vector<std::uint8_t> Sent;
    std::vector<TSimCommandRecord> Commands;

    // The records of one command, in order.
    std::vector<TSimCommandRecord> Of(char command) const;
    // The command letters in order ("zAPs...").
    std::string Letters() const;
};

// The parameters the host sent with 'T', 'X' and 'O'.
struct TSimParameters {
    std::uint8_t FlashDelay = 0;
    std::uint8_t FlashDelay2 = 0;
    std::uint8_t EepromDelay = 0;
    std::uint8_t EraseDelay = 0;
    std::uint16_t ResetDelay = 0;
    std::uint8_t Mode = 0;
    std::uint8_t Option = 0;
    std::uint8_t Speed = 0;
    bool operator==(const TSimParameters&) const = default;
};

class TSimBoard {
public:
    explicit TSimBoard(TSimChipParams chip, TSimFaults faults = {});
    ~TSimBoard();
    TSimBoard(const TSimBoard&) = delete;
    TSimBoard& operator=(const TSimBoard&) = delete;

    // A board whose target is `device`, or the catalogue device named by the chip= fault.
    // An unknown chip= name raises std::invalid_argument.
    static std::unique_ptr<TSimBoard> ForDevice(const TDevice& device, TSimFaults faults = {});
    // The same for a catalogue name; unknown names raise std::invalid_argument.
    static std::unique_ptr<TSimBoard> ForDeviceName(const std::string& name,
                                                    TSimFaults faults = {});

    TSimChip& Chip() { return chip_; }
    const TSimFaults& Faults() const { return faults_; }
    TSimFaults& Faults() { return faults_; }

    // Reset line: held low the board forgets everything in flight; released, it starts
    // afresh. `announce` queues the identification text (the parallel side's power-up).
    void HoldReset();
    void ReleaseReset(bool announce);
    bool InReset() const { return inReset_; }

    // One byte from the host; answers are queued for the host.
    void Receive(std::uint8_t byte);
    // True when an answer byte is waiting and the board still talks (stall fault).
    bool HasOutput() const { return outHead_ < out_.size() && !Stalled(); }
    // The next answer byte, with the garble fault applied.
    std::uint8_t TakeOutput();
    // Appends what TakeOutput gives while HasOutput holds, in one call.
    void TakeOutput(std::vector<std::uint8_t>& into);
    // True once the stall fault has silenced the board.
    bool Stalled() const { return faults_.StallAfter && sentCount_ >= *faults_.StallAfter; }
    // The bytes sent over the board's whole life, as garble= and stall= count them.
    std::uint32_t SentCount() const { return sentCount_; }

    // Time the last commands keep the board busy (real-time model), taken once.
    std::int64_t TakeBusyMicroseconds() { return std::exchange(busyUs_, 0); }

    bool InProgMode() const { return progMode_; }
    // True while a command still waits for data bytes. Nothing but the reset line ends one
    // early: a host that stops sending leaves the board inside it, so its next bytes are
    // taken as that command's data, as on the real board.
    bool InCommand() const { return command_ != 0; }
    std::uint32_t AddressCounter() const { return address_; }
    const TSimParameters& Parameters() const { return params_; }
    std::string IdentificationText() const;
    std::uint16_t FirmwareVersion() const;

    // The trace of bytes and commands is kept only once a test asks for it, and then only
    // about the last `limit` bytes each way and `limit` bytes of commands (older ones are
    // dropped in halves), so a board that runs for hours stays the size it started with.
    // A limit of 0 keeps no trace.
    static constexpr std::size_t DefaultLogLimit = 1u << 20;
    void KeepLog(std::size_t limit = DefaultLogLimit) { logLimit_ = limit; }
    bool KeepsLog() const { return logLimit_ != 0; }
    const TSimLog& Log() const { return log_; }
    void ClearLog() {
        log_ = {};
        commandBytes_ = 0;
    }
    // The bytes the trace holds now (sent, received and the commands' data).
    std::size_t LogBytes() const;

    // The last failure to keep the chip's state in its file; empty when none.
    const std::string& StateError() const { return stateError_; }
    // Keeps the chip's state and an unfinished command now, if they changed since they were
    // last kept (also when the board is destroyed: the end of a run).
    void KeepState();
    // The command the board is inside, or none.
    TSimCommandState CommandState() const;

private:
    enum class TReply { Ok, NoTarget, BadChecksum, VerifyFailed, Unknown };

    void StartCommand(std::uint8_t command);
    void Continue();
    void Execute();
    void Send(std::uint8_t byte);
    void SendText(const std::string& text);
    void Reply(TReply reply);
    void EndCommand();
    void DropTakenOutput();
    void LogReceived(std::uint8_t byte); // the trace of one byte from the host
    void Trim();                         // holds the trace to its limit
    // Counts one write; true when it is to fail, and notes the reply it fails with.
    bool WriteFails();
    bool TargetAvailable() const { return progMode_ && !faults_.NoTarget; }
    void WriteReply();
    void Charge(std::uint32_t ms, std::uint32_t times = 1);
    std::uint32_t FlashDelayMs() const;
    std::uint32_t EepromDelayMs() const;
    std::uint32_t FlashAddress() const;
    std::uint8_t TargetInstruction(std::array<std::uint8_t, 4> bytes, TSimAccess access);

    TSimChip chip_;
    TSimFaults faults_;
    TSimLog log_;
    TSimParameters params_;
    std::vector<std::uint8_t> out_; // answers; those before outHead_ are taken
    std::size_t outHead_ = 0;
    std::uint32_t sentCount_ = 0;
    bool inReset_ = false;
    bool progMode_ = false;
    std::uint32_t address_ = 0;
    std::uint8_t command_ = 0;
    std::vector<std::uint8_t> args_;
    std::size_t want_ = 0;
    int phase_ = 0;
    std::uint32_t recordsLeft_ = 0;
    std::uint32_t recordSize_ = 0;
    std::uint32_t recordAddress_ = 0;
    std::array<std::uint8_t, 4> instruction_{};
    int instructionPos_ = 0;
    std::int64_t busyUs_ = 0;
    std::size_t logLimit_ = 0;     // 0: no trace
    std::size_t commandBytes_ = 0; // of log_.Commands, as LogBytes counts them
    std::uint32_t writes_ = 0;
    TReply writeFault_ = TReply::Ok; // the failure of a write in the current command
    std::uint64_t keptRevision_ = 0;
    TSimCommandState keptCommand_;
    std::string stateError_;
};

} // namespace zel::sim
