/*
 * Runs the programmer's commands one byte at a time. Receive passes a byte to StartCommand when no
 * command is open and otherwise adds it to args_; Continue calls Execute once want_ bytes have
 * arrived. Execute works on chip_, queues its answer in out_ and closes the command through Reply
 * or EndCommand, which set command_ back to 0 and store the state file. 'Q' and 'G' go through
 * Execute several times, with phase_, want_ and the record fields holding their progress. The
 * host's side drains out_ through the two forms of TakeOutput, which must deliver the same bytes.
 */
#include "sim/SimBoard.h"

#include "programmer/ProgrammerIds.h"
#include "sim/SimState.h"

#include <algorithm>
#include <utility>

namespace zel::sim {

namespace {

// Last byte of a successful answer; an error ends with '?' and a second character instead.
constexpr std::uint8_t Ack = 0x0D;
constexpr std::string_view WrongIdentification = "OTHER ISP";

// Data bytes that follow a command before it can run (more for 'Q' and 'G' records).
int FixedArguments(std::uint8_t c) {
    // For 'Q' and 'G' the 2 covers the record count alone; Execute then sets want_ for each header
    // and each record. 0 is a command that runs on its letter, and -1 a byte that is no command.
    switch (c) {
    case 'A':
        return 2;
    case 'z':
        return 1;
    case 'B':
        return 64;
    case 'Q':
        return 2;
    case 'G':
        return 2;
    case 'b':
        return 2;
    case 'T':
        return 4;
    case 'X':
        return 2;
    case 'O':
        return 3;
    case 'F':
        return 3;
    case 'f':
        return 3;
    case 'L':
        return 2;
    case 'I':
        return 1;
    case 'g':
    case 'E':
    case 's':
    case 'P':
    case 'p':
    case 'S':
    case 'v':
    case 'V':
    case 'l':
    case 'K':
        return 0;
    default:
        return -1;
    }
}

} // namespace

std::vector<TSimCommandRecord> TSimLog::Of(char command) const {
    std::vector<TSimCommandRecord> result;
    for (const auto& record : Commands) {
        if (record.Command == command)
            result.push_back(record);
    }
    return result;
}

std::string TSimLog::Letters() const {
    std::string letters;
    for (const auto& record : Commands)
        letters += record.Command;
    return letters;
}

TSimBoard::TSimBoard(TSimChipParams chip, TSimFaults faults)
    : chip_(std::move(chip)), faults_(std::move(faults)) {
    for (std::uint32_t cell : faults_.StuckCells)
        chip_.AddStuckCell(cell);
    chip_.SetEraseDisabled(faults_.NoErase);
    if (!faults_.StateFile.empty()) {
        LoadChipState(chip_, faults_.StateFile, &keptCommand_);
        // The board goes on inside the stored command: for a 'B' kept after 10 data bytes, args_
        // holds those 10, want_ is 64, and the next 54 bytes complete the block.
        command_ = keptCommand_.Command;
        args_ = keptCommand_.Args;
        want_ = keptCommand_.Want;
        phase_ = keptCommand_.Phase;
        recordsLeft_ = keptCommand_.RecordsLeft;
        recordSize_ = keptCommand_.RecordSize;
        recordAddress_ = keptCommand_.RecordAddress;
        progMode_ = keptCommand_.ProgMode;
    }
    // Taken after loading, so reading the file does not itself count as a change. The recovery
    // below comes later, so what it changes is seen by KeepState and stored at once.
    keptRevision_ = chip_.Revision();
    if (faults_.HvRecover) {
        chip_.HighVoltageRecover();
        KeepState();
    }
}

TSimBoard::~TSimBoard() {
    // The run ends; a command the board is still inside stays with the board. Only then:
    // a session's other board, unused or held in reset, must not write its copy of the chip.
    if (command_ != 0)
        KeepState();
}

TSimCommandState TSimBoard::CommandState() const {
    // Between commands the state is the default one, so what is left in args_, phase_ or progMode_
    // neither counts as a change nor reaches the file.
    if (command_ == 0)
        return {};
    TSimCommandState state;
    state.Command = command_;
    state.Args = args_;
    state.Want = static_cast<std::uint32_t>(want_);
    state.Phase = phase_;
    state.RecordsLeft = recordsLeft_;
    state.RecordSize = recordSize_;
    state.RecordAddress = recordAddress_;
    state.ProgMode = progMode_;
    return state;
}

void TSimBoard::KeepState() {
    if (faults_.StateFile.empty())
        return;
    const TSimCommandState command = CommandState();
    // Both must be unchanged to skip the save: a half-received command may have altered no cell
    // yet, and a finished one must still remove its earlier entry from the file.
    if (chip_.Revision() == keptRevision_ && command == keptCommand_)
        return;
    // The failure is kept as text because the destructor calls this too, and an exception leaving
    // it would end the program. The kept revision and command move on only after a successful
    // save, so a failed one is tried again at the next call.
    try {
        SaveChipState(chip_, faults_.StateFile, command);
        keptRevision_ = chip_.Revision();
        keptCommand_ = command;
        stateError_.clear();
    } catch (const std::exception& e) {
        stateError_ = e.what();
    }
}

void TSimBoard::EndCommand() {
    // Cleared before KeepState, which would otherwise store the finished command as an open one.
    // args_ keeps its old bytes until StartCommand clears it.
    command_ = 0;
    writeFault_ = TReply::Ok;
    KeepState();
}

bool TSimBoard::WriteFails() {
    // Leaves before the count, so skipped records take no number. With a checksum fault at 2 and a
    // 'Q' of four records, the first is written, the second refused, and the last two return here
    // with writes_ still 2.
    if (writeFault_ != TReply::Ok)
        return true; // the rest of a failed command is not written
    ++writes_;
    const auto hits = [&](bool on, std::uint32_t at) { return on && (at == 0 || at == writes_); };
    // When both faults hit the same write, the checksum fault wins.
    if (hits(faults_.BadChecksum, faults_.BadChecksumAt))
        writeFault_ = TReply::BadChecksum;
    else if (hits(faults_.VerifyFail, faults_.VerifyFailAt))
        writeFault_ = TReply::VerifyFailed;
    // A verify failure gives false for the write it hits, so the data still reaches the chip and
    // only the reply reports it. Later writes of the same command get true from the test at the
    // top.
    return writeFault_ == TReply::BadChecksum;
}

std::string TSimBoard::IdentificationText() const {
    // This fault outranks the chosen identity.
    if (faults_.WrongId)
        return std::string(WrongIdentification);
    switch (faults_.Identity) {
    case TSimIdentity::BaseProduct:
        return std::string(BaseProductIdentification);
    case TSimIdentity::Generic:
        return std::string(GenericIdentification);
    case TSimIdentity::Edition:
        break;
    }
    return std::string(EditionIdentification);
}

std::uint16_t TSimBoard::FirmwareVersion() const {
    return faults_.Firmware.value_or(RequiredFirmwareVersion);
}

void TSimBoard::HoldReset() {
    // The sent and write counts stay, because the faults count over the board's whole life, and so
    // do the host's parameters. phase_ and want_ need no clearing, as StartCommand sets them.
    inReset_ = true;
    out_.clear();
    outHead_ = 0;
    command_ = 0;
    writeFault_ = TReply::Ok;
    args_.clear();
    progMode_ = false;
    address_ = 0;
    instructionPos_ = 0;
    chip_.ResetExtendedAddress();
}

void TSimBoard::ReleaseReset(bool announce) {
    // A second release must not queue the identification text again.
    if (!inReset_)
        return;
    inReset_ = false;
    if (announce)
        SendText(IdentificationText());
}

void TSimBoard::DropTakenOutput() {
    // Taken bytes are dropped once all are taken, or once they are most of a long queue.
    if (outHead_ == out_.size()) {
        out_.clear();
        outHead_ = 0;
    } else if (outHead_ >= 4096 && outHead_ * 2 >= out_.size()) {
        // With 6000 of 10000 bytes taken, the 4000 left move to the front. Doing this for each
        // byte would shift the whole rest of a long read every time.
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outHead_));
        outHead_ = 0;
    }
}

// Call it only while HasOutput holds: the queue is indexed unchecked, and the stall fault is
// tested there, not here.
std::uint8_t TSimBoard::TakeOutput() {
    // Copied first, since DropTakenOutput may clear or shift the queue.
    std::uint8_t byte = out_[outHead_++];
    DropTakenOutput();
    ++sentCount_;
    // The count is already raised, so GarbleByte counts from 1: a value of 1 inverts the first
    // byte sent.
    if (sentCount_ == faults_.GarbleByte)
        byte = static_cast<std::uint8_t>(~byte);
    if (KeepsLog()) {
        log_.Sent.push_back(byte);
        Trim();
    }
    return byte;
}

void TSimBoard::TakeOutput(std::vector<std::uint8_t>& into) {
    if (KeepsLog()) { // the trace is held to its limit after each byte
        while (HasOutput())
            into.push_back(TakeOutput());
        return;
    }
    // What TakeOutput gives while HasOutput holds, in one go: up to the stall fault's count,
    // with the garble fault's byte inverted.
    std::size_t n = out_.size() - outHead_;
    // With StallAfter 10, 7 bytes sent and 5 waiting, n becomes 3. The first test keeps the
    // unsigned subtraction from wrapping once the limit is reached.
    if (faults_.StallAfter)
        n = sentCount_ >= *faults_.StallAfter
                ? 0
                : std::min<std::size_t>(n, *faults_.StallAfter - sentCount_);
    if (n == 0)
        return;
    // The caller's vector may already hold bytes, so the garbled position is counted from here.
    const std::size_t first = into.size();
    const auto begin = out_.begin() + static_cast<std::ptrdiff_t>(outHead_);
    into.insert(into.end(), begin, begin + static_cast<std::ptrdiff_t>(n));
    outHead_ += n;
    // Only after the copy: this may clear or shift out_, which makes begin invalid.
    DropTakenOutput();
    const std::uint32_t from = sentCount_;
    sentCount_ += static_cast<std::uint32_t>(n);
    // The byte that brings the count to GarbleByte, counted as the one-by-one form does.
    const std::uint32_t garbled = faults_.GarbleByte - from - 1;
    // One unsigned test covers both sides, since a position already passed wraps to a huge number.
    // With 10 bytes sent before and n of 5, GarbleByte 12 gives 1, the second byte of this batch,
    // while GarbleByte 10 gives 4294967295 and changes nothing.
    if (garbled < n)
        into[first + garbled] = static_cast<std::uint8_t>(~into[first + garbled]);
}

void TSimBoard::Send(std::uint8_t byte) {
    out_.push_back(byte);
}

void TSimBoard::SendText(const std::string& text) {
    for (char c : text)
        Send(static_cast<std::uint8_t>(c));
}

void TSimBoard::Reply(TReply reply) {
    switch (reply) {
    case TReply::Ok:
        Send(Ack);
        break;
    case TReply::NoTarget:
        Send('?');
        Send('C');
        break;
    case TReply::BadChecksum:
        Send('?');
        Send('$');
        break;
    case TReply::VerifyFailed:
        Send('?');
        Send('V');
        break;
    case TReply::Unknown:
        Send('?');
        Send('?');
        break;
    }
    // The host has to send 'P' again after an error; until then TargetAvailable is false and
    // target commands fail.
    if (reply != TReply::Ok)
        progMode_ = false;
    EndCommand();
}

void TSimBoard::WriteReply() {
    // Without a target no write was tried and writeFault_ is still Ok, so the target has to be
    // tested by itself.
    if (!TargetAvailable())
        Reply(TReply::NoTarget);
    else
        Reply(writeFault_);
}

void TSimBoard::Charge(std::uint32_t ms, std::uint32_t times) {
    // The time adds up until TakeBusyMicroseconds collects it: 64 bytes at 5 ms add 320000. The
    // product is widened to 64 bits first, so it does not overflow in 32.
    if (faults_.RealTime)
        busyUs_ += std::int64_t(ms) * 1000 * times;
}

std::uint32_t TSimBoard::FlashDelayMs() const {
    return params_.FlashDelay != 0 ? params_.FlashDelay : chip_.Params().FlashDelayMs;
}

std::uint32_t TSimBoard::EepromDelayMs() const {
    return params_.EepromDelay != 0 ? params_.EepromDelay : chip_.Params().EepromDelayMs;
}

std::uint32_t TSimBoard::FlashAddress() const {
    // address_ stays below 0x20000, so the two parts never overlap: extended address 1 and counter
    // 0x00010 give 0x20010.
    return (chip_.ExtendedAddress() << 17) | address_;
}

std::uint8_t TSimBoard::TargetInstruction(std::array<std::uint8_t, 4> bytes, TSimAccess access) {
    // Without a target the chip is not called at all, so nothing in it changes.
    return TargetAvailable() ? chip_.Instruction(bytes, access) : 0xFF;
}

std::size_t TSimBoard::LogBytes() const {
    std::size_t bytes = log_.Received.size() + log_.Sent.size();
    // One byte for the letter plus the data. commandBytes_ is kept by the same rule, so change
    // both together.
    for (const auto& record : log_.Commands)
        bytes += 1 + record.Data.size();
    return bytes;
}

void TSimBoard::Trim() {
    // Dropping half at once spares a shift on each new byte: with a limit of 1000, the 1001st byte
    // drops 500 and leaves 501.
    const auto halve = [&](auto& list) {
        if (list.size() > logLimit_)
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2));
    };
    halve(log_.Received);
    halve(log_.Sent);
    if (commandBytes_ <= logLimit_)
        return;
    auto& commands = log_.Commands;
    // Records go by number, not by size, and the last one always stays because LogReceived may
    // still be adding to it. The list cannot be empty here, as commandBytes_ is above the limit.
    if (commands.size() > 1)
        commands.erase(commands.begin(),
                       commands.begin() + static_cast<std::ptrdiff_t>(commands.size() / 2));
    else
        halve(commands.back().Data); // one command longer than the limit: its last bytes
    commandBytes_ = 0;
    for (const auto& record : commands)
        commandBytes_ += 1 + record.Data.size();
}

void TSimBoard::Receive(std::uint8_t byte) {
    // Bytes arriving during reset are lost and do not enter the trace either.
    if (inReset_)
        return;
    // Must come before the dispatch: command_ still tells whether this byte is data for the open
    // record or a new letter, for which StartCommand adds the record.
    if (KeepsLog())
        LogReceived(byte);
    if (command_ == 0) {
        StartCommand(byte);
        return;
    }
    args_.push_back(byte);
    Continue();
}

void TSimBoard::LogReceived(std::uint8_t byte) {
    log_.Received.push_back(byte);
    if (command_ != 0) {
        if (log_.Commands.empty()) { // the log was cleared inside a command
            log_.Commands.push_back({static_cast<char>(command_), {}});
            ++commandBytes_;
        }
        log_.Commands.back().Data.push_back(byte);
        ++commandBytes_;
    }
    Trim();
}

void TSimBoard::StartCommand(std::uint8_t command) {
    if (KeepsLog()) {
        log_.Commands.push_back({static_cast<char>(command), {}});
        ++commandBytes_;
    }
    if (command != 'I')
        instructionPos_ = 0;
    const int fixed = FixedArguments(command);
    if (fixed < 0) {
        command_ = command;
        Reply(TReply::Unknown);
        return;
    }
    command_ = command;
    args_.clear();
    phase_ = 0;
    want_ = static_cast<std::size_t>(fixed);
    // With no arguments wanted, this runs the command at once.
    Continue();
}

void TSimBoard::Continue() {
    // 'Q' and 'G' may come back from Execute still open, with args_ emptied and a new want_, and
    // the following bytes then collect here again.
    if (args_.size() >= want_)
        Execute();
}

void TSimBoard::Execute() {
    // A reference, not a copy: once args_ is cleared, nothing may be read through it.
    const auto& a = args_;
    const bool target = TargetAvailable();
    switch (command_) {
    case 'A':
        // High byte first: in bank 1, the bytes 0x12 0x34 give 0x11234.
        address_ = (address_ & 0x10000) | (std::uint32_t(a[0]) << 8) | a[1];
        Reply(TReply::Ok);
        return;
    case 'z':
        address_ = (address_ & 0xFFFF) | (a[0] & 1 ? 0x10000 : 0);
        Send(Ack);
        EndCommand();
        return;
    case 'B':
        // The target is tested first, so a block sent without one is not counted as a write.
        if (target && !WriteFails()) {
            chip_.ProgramFlash(FlashAddress(), std::span(a).first(64));
            Charge(FlashDelayMs(), 64);
        }
        // The counter moves on even when the block was not written; from 0x1FFC0 it returns to 0.
        address_ = (address_ + 64) & 0x1FFFF;
        WriteReply();
        return;
    case 'Q':
    case 'G': {
        const bool paged = command_ == 'Q';
        // Phase 0 reads the record count, 1 a record's header, 2 its data. The count is low byte
        // first for 'Q' and high byte first for 'G': 0x02 0x00 means 2 records for one and 512 for
        // the other.
        if (phase_ == 0) {
            recordsLeft_ =
                paged ? (a[0] | (std::uint32_t(a[1]) << 8)) : ((std::uint32_t(a[0]) << 8) | a[1]);
            phase_ = 1;
        } else if (phase_ == 1) {
            if (paged) {
                recordSize_ = a[0] == 0 ? 256 : a[0];
                const std::uint32_t page = (std::uint32_t(a[1]) << 8) | a[2];
                // The mask keeps the page inside the 128 KiB chosen by the extended address: size
                // 256 and page 0x0203 make 0x20300, of which 0x00300 remains.
                recordAddress_ = (chip_.ExtendedAddress() << 17) | ((page * recordSize_) & 0x1FFFF);
            } else {
                recordAddress_ = (std::uint32_t(a[0]) << 8) | a[1];
                recordSize_ = a[2] == 0 ? 256 : a[2];
            }
            phase_ = 2;
            // Only now, as the size and address above were read from args_. The size is at least
            // 1, so Execute runs next with the whole record in hand.
            args_.clear();
            want_ = recordSize_;
            return;
        } else {
            // A record that is not written has still been taken in full, so its bytes are not
            // mistaken for new commands.
            if (target && !WriteFails()) {
                if (paged) {
                    chip_.ProgramFlash(recordAddress_, std::span(a).first(recordSize_));
                } else {
                    for (std::uint32_t i = 0; i < recordSize_; ++i)
                        chip_.WriteEeprom(recordAddress_ + i, a[i]);
                }
                if (paged)
                    Charge(FlashDelayMs());
                else if (chip_.Params().EepromPageSize != 0)
                    Charge(EepromDelayMs());
                else
                    Charge(EepromDelayMs(), recordSize_);
            }
            --recordsLeft_;
        }
        // A count of 0 comes here straight from phase 0 and is answered at once, so the decrement
        // above never starts from 0.
        if (recordsLeft_ == 0) {
            WriteReply();
            return;
        }
        phase_ = 1;
        args_.clear();
        want_ = 3;
        return;
    }
    case 'g':
        for (std::uint32_t i = 0; i < 64; ++i)
            Send(target ? chip_.ReadEeprom((address_ + i) & 0xFFFF) : 0xFF);
        address_ = (address_ + 64) & 0x1FFFF;
        Reply(target ? TReply::Ok : TReply::NoTarget);
        return;
    case 'b': {
        const std::uint32_t count = a[0] | (std::uint32_t(a[1]) << 8);
        // In runs that end where the address counter wraps.
        for (std::uint32_t done = 0; done < count;) {
            // From 0x1FFF0, a count of 0x20 is read as 0x10 bytes, then 0x10 more from counter 0.
            // address_ is below 0x20000, so each run has at least one byte and the loop ends.
            const std::uint32_t run = std::min(count - done, 0x20000 - address_);
            const std::size_t at = out_.size();
            // The chip writes straight into the queue. The span is taken after the resize, which
            // may move the storage.
            out_.resize(at + run);
            const auto into = std::span(out_).subspan(at, run);
            if (target)
                chip_.ReadFlash(FlashAddress(), into);
            else
                std::fill(into.begin(), into.end(), std::uint8_t{0xFF});
            address_ = (address_ + run) & 0x1FFFF;
            done += run;
        }
        Reply(target ? TReply::Ok : TReply::NoTarget);
        return;
    }
    case 'E':
        TargetInstruction({0xAC, 0x80, 0x00, 0x00}, TSimAccess::Any);
        if (target)
            Charge(params_.EraseDelay != 0 ? params_.EraseDelay : chip_.Params().EraseDelayMs);
        Reply(target ? TReply::Ok : TReply::NoTarget);
        return;
    case 's':
        for (std::uint8_t i = 0; i < 3; ++i)
            Send(TargetInstruction({0x30, 0x00, i, 0x00}, TSimAccess::Any));
        Reply(target ? TReply::Ok : TReply::NoTarget);
        return;
    case 'P':
        // The board pulses the target's reset and sends programming enable; without the
        // echo the target is not there for it.
        if (faults_.NoTarget || !chip_.ProgrammingEnable()) {
            Reply(TReply::NoTarget);
            return;
        }
        progMode_ = true;
        Reply(TReply::Ok);
        return;
    case 'p':
        progMode_ = false;
        Reply(TReply::Ok);
        return;
    case 'S':
        SendText(IdentificationText());
        Reply(TReply::Ok);
        return;
    case 'v':
        Send(HardwareVersionMajor);
        Send(HardwareVersionMinor);
        Send(Ack);
        EndCommand();
        return;
    case 'V':
        Send(static_cast<std::uint8_t>(FirmwareVersion() >> 8));
        Send(static_cast<std::uint8_t>(FirmwareVersion() & 0xFF));
        Reply(TReply::Ok);
        return;
    case 'T':
        params_.FlashDelay = a[0];
        params_.FlashDelay2 = a[1];
        params_.EepromDelay = a[2];
        params_.EraseDelay = a[3];
        Reply(TReply::Ok);
        return;
    case 'X':
        params_.ResetDelay = static_cast<std::uint16_t>((a[0] << 8) | a[1]);
        Reply(TReply::Ok);
        return;
    case 'O':
        params_.Mode = a[0];
        params_.Option = a[1];
        params_.Speed = a[2];
        Reply(TReply::Ok);
        return;
    case 'F':
        // The host sends three bytes; the third goes into the fourth place of the instruction.
        if (target && !WriteFails())
            TargetInstruction({a[0], a[1], 0x00, a[2]}, TSimAccess::Fuse);
        WriteReply();
        return;
    case 'f':
        Send(TargetInstruction({a[0], a[1], a[2], 0x00}, TSimAccess::Fuse));
        Reply(target ? TReply::Ok : TReply::NoTarget);
        return;
    case 'L':
        if (target && !WriteFails())
            TargetInstruction({0xAC, a[0], 0x00, a[1]}, TSimAccess::Lock);
        WriteReply();
        return;
    case 'l':
        Send(TargetInstruction({0x58, 0x00, 0x00, 0x00}, TSimAccess::Lock));
        Reply(target ? TReply::Ok : TReply::NoTarget);
        return;
    case 'K':
        Send(TargetInstruction({0x38, 0x00, 0x00, 0x00}, TSimAccess::Any));
        Reply(target ? TReply::Ok : TReply::NoTarget);
        return;
    case 'I': {
        // Each 'I' carries one byte, and the chip is called only at the fourth. For 0xAC 0x53 0x00
        // 0x00 the host gets 0x00, 0xAC, 0x53 and then the chip's answer.
        const int pos = instructionPos_;
        instruction_[static_cast<std::size_t>(pos)] = a[0];
        std::uint8_t back = 0x00;
        if (pos == 1 || pos == 2)
            back = instruction_[static_cast<std::size_t>(pos - 1)];
        if (pos == 3)
            back = TargetInstruction(instruction_, TSimAccess::Any);
        instructionPos_ = (pos + 1) % 4;
        Send(target ? back : 0xFF);
        Reply(target ? TReply::Ok : TReply::NoTarget);
        return;
    }
    // StartCommand turns away letters that FixedArguments does not list, so a letter added there
    // needs a case here too.
    default:
        Reply(TReply::Unknown);
        return;
    }
}

} // namespace zel::sim
