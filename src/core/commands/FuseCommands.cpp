// Program and read the fuse bytes and lock bits through the device's fuse frame.
#include "commands/DeviceCommands.h"

#include "app/MainForm.h"
#include "fuses/BaseFuseFrame.h"
#include "fuses/FuseReview.h"
#include "fuses/FuseReviewForm.h"
#include "programmer/ProgrammerSetupForm.h"

#include <optional>

namespace zel {

// Programs and reads the fuse bytes and lock bits, with the device's fuse frame as the source of
// what is written and the display of what is read. A write starts an operation, checks the chip's
// signature, reads the present bytes where the device allows it, and puts old and new side by side
// in a review. Only when ReviewAllowsWrite agrees is anything sent to the chip. Both checks fail
// the operation themselves, so the commands just return after a refusal. Chip bytes come through
// CheckedByte, so an unstable answer ends a command before it writes.
TFuseReviewInput TDeviceCommands::ReviewInput() const {
    TFuseReviewInput input;
    if (const TDevice* device = SelectedDevice())
        input.ClockHelp = device->ClockHelp;
    const std::uint8_t speed = main_.Context().Link.SckSpeed;
    // A speed outside the name table is shown as its number instead of indexing past the end.
    input.SpeedName = speed < SpeedCount ? SpeedNames[speed] : std::to_string(speed);
    return input;
}

bool TDeviceCommands::ReviewAllowsWrite(const TFuseReviewInput& input, std::string_view operation,
                                        std::string_view prefix) {
    const TFuseReview review(input);
    // Each change is listed before the question is put, so the list is complete whether or not a
    // dialog follows and whatever the answer is.
    for (const TFuseChange& change : review.Changes())
        main_.SetStatusMessage(std::string(prefix) + ": Review - " + change.Line(), smBusy, {});
    // Without a marked change the second half is not evaluated, so no dialog appears and the write
    // goes ahead.
    if (!review.AnyMarked() || TFuseReviewForm::Confirm(main_.UI(), review, operation))
        return true;
    // Tells a caller that writes in a loop that this was a refusal, so it can stop instead of
    // asking for the next chip.
    writeRefused_ = true;
    main_.FailOp(std::string(prefix) +
                     ": Not Programmed - the marked changes were not confirmed, nothing was "
                     "written (it would have written" +
                     review.Written() + ")" + ReviewNote,
                 "The status list shows each change the write would make");
    return false;
}

void TDeviceCommands::ProgramFusesExecute() {
    if (!main_.CurrentProgrammer)
        return;
    TISPProgrammer& programmer = *main_.CurrentProgrammer;
    main_.StartOp("Programming: Fuses");
    // false because this is no erase: an unreadable signature gets none of the leniency that
    // erasing a locked chip needs.
    if (!SignatureAllowsWrite(false))
        return;
    TBaseFuseForm& frame = Frame();
    const TDeviceOptions* options = Options();
    // What the frame holds, taken without its own questions: the review asks instead, with
    // the chip's bytes (read first) beside them.
    TFuseReviewInput review = ReviewInput();
    // Adds one byte to the review. The chip's value is laid out by the descriptor's read map,
    // which can differ from the write map; without a descriptor the write map serves for both. An
    // empty chip value means the present byte could not be read.
    const auto add = [&](TFuseByte byte, const std::string& map, const TFuseOptions* descriptor,
                         std::string written, std::optional<std::uint8_t> chip) {
        review.Bytes.push_back({byte, map, descriptor ? descriptor->ReadMap : map,
                                std::move(written),
                                chip ? std::optional(ByteToBits(*chip)) : std::nullopt});
    };
    // The chip's bytes are read as Read Fuses reads them, twice: a garbled answer must not
    // make a dangerous change look like none and let it through without a question.
    if (Has(dcWriteFuses))
        add(TFuseByte::Low, frame.LowMap, options ? options->LowFuse.get() : nullptr,
            frame.PendingLowFuses(),
            Has(dcReadFuses)
                ? std::optional(CheckedByte("Fuses", "Low Fuse",
                                            [&] { return programmer.ReadFuseByte(false); }))
                : std::nullopt);
    // One capability covers both reading and writing this byte, whereas the low byte has a
    // separate one for reading. A byte whose capability is missing never enters review.Bytes and
    // so is not written either.
    if (Has(dcHighFuses))
        add(TFuseByte::High, frame.HighMap, options ? options->HighFuse.get() : nullptr,
            frame.PendingHighFuses(),
            CheckedByte("Fuses", "High Fuse", [&] { return programmer.ReadHighFuseByte(); }));
    if (Has(dcExtFuses))
        add(TFuseByte::Ext, frame.ExtMap, options ? options->ExtFuse.get() : nullptr,
            frame.PendingExtFuses(),
            CheckedByte("Fuses", "Extended Fuse", [&] { return programmer.ReadFuseByte(true); }));
    // All bytes are reviewed together before the first write, so a No cannot leave the fuses half
    // programmed.
    if (!ReviewAllowsWrite(review, "Program Fuses", "Fuses"))
        return;
    std::string detail;
    // Low, high, extended: a byte that fails verification stops the rest.
    for (const TFuseReviewByte& byte : review.Bytes) {
        // Converted from the very text the review showed, so the chip receives what the user
        // agreed to even if the frame has changed since.
        const std::uint8_t value = BitsToByte(byte.Written);
        switch (byte.Byte) {
        case TFuseByte::Low:
            // The flag picks the byte, as in ReadFuseByte: false is the low fuse, true the
            // extended one.
            programmer.WriteFuses(value, false);
            detail += " Fuses=" + byte.Written;
            break;
        case TFuseByte::High:
            programmer.WriteHighFuses(value);
            detail += " HighFuses=" + byte.Written;
            break;
        case TFuseByte::Ext:
            programmer.WriteFuses(value, true);
            detail += " ExtFuses=" + byte.Written;
            break;
        // No lock byte is ever added above; the case only completes the switch.
        // ProgramLockbitsExecute writes that one.
        case TFuseByte::Lock:
            break;
        }
    }
    // No "!": the values show in the status bar too.
    main_.EndOp("Fuses: Programmed - " + detail, " ");
}

void TDeviceCommands::ReadFusesExecute() {
    if (!main_.CurrentProgrammer)
        return;
    TISPProgrammer& programmer = *main_.CurrentProgrammer;
    main_.StartOp("Fuses: Reading");
    TBaseFuseForm& frame = Frame();
    // After the "!" the values go to the status list only.
    std::string detail = "!";
    // Each byte is read twice: a fuse byte garbled on the link is the next one written back.
    if (Has(dcReadFuses)) {
        const std::string bits = ByteToBits(
            CheckedByte("Fuses", "Low Fuse", [&] { return programmer.ReadFuseByte(false); }));
        // Shown as soon as it is read. If a later byte fails, the frame keeps this value while the
        // operation ends as failed.
        frame.ShowLowFuses(bits);
        detail += "Fuses=" + bits + " ";
    }
    if (Has(dcHighFuses)) {
        const std::string bits = ByteToBits(
            CheckedByte("Fuses", "High Fuse", [&] { return programmer.ReadHighFuseByte(); }));
        frame.ShowHighFuses(bits);
        detail += "HighFuses=" + bits + " ";
    }
    if (Has(dcExtFuses)) {
        const std::string bits = ByteToBits(
            CheckedByte("Fuses", "Extended Fuse", [&] { return programmer.ReadFuseByte(true); }));
        frame.ShowExtFuses(bits);
        detail += "ExtFuses=" + bits + " ";
    }
    // Reached only when every byte the device offers was read, so a failed read does not switch
    // the page.
    main_.ShowPage("FuseSheet");
    main_.EndOp("Fuses: Read Complete" + detail, " ");
}

void TDeviceCommands::ProgramLockbitsExecute() {
    // Tested before StartOp, so a device without writable lock bits leaves no operation to close.
    if (!main_.CurrentProgrammer || !Has(dcWriteLockBits))
        return;
    TISPProgrammer& programmer = *main_.CurrentProgrammer;
    main_.StartOp("Programming: Lockbits");
    if (!SignatureAllowsWrite(false))
        return;
    TBaseFuseForm& frame = Frame();
    const TDeviceOptions* options = Options();
    // Taken once: the same byte is reviewed, written and reported, whatever happens in the frame
    // while the question is open.
    const std::uint8_t lock = frame.PendingLockBits();
    TFuseReviewInput review = ReviewInput();
    // A review of a single byte, built like those of the fuses. If the lock byte cannot be read,
    // its chip value stays empty and the review has only the new value to go by.
    review.Bytes.push_back(
        {TFuseByte::Lock, frame.LockMap,
         options && options->LockBits ? options->LockBits->ReadMap : frame.LockMap,
         ByteToBits(lock),
         Has(dcReadLockBits)
             ? std::optional(ByteToBits(
                   CheckedByte("Lockbits", "Lock Byte", [&] { return programmer.ReadLockByte(); })))
             : std::nullopt});
    if (!ReviewAllowsWrite(review, "Program Lockbits", "Lockbits"))
        return;
    // The write comes before the success line, so an exception from the programmer skips EndOp and
    // no completion is reported.
    programmer.WriteLockBits(lock);
    main_.EndOp("Lockbits: Programming Complete - Lockbits=" + ByteToBits(lock), " ");
}

void TDeviceCommands::ReadLockBitsExecute() {
    if (!main_.CurrentProgrammer)
        return;
    main_.StartOp("Lockbits: Reading");
    std::string detail;
    // Without this capability the frame is left alone and the closing line carries no value.
    if (Has(dcReadLockBits)) {
        TBaseFuseForm& frame = Frame();
        TISPProgrammer& programmer = *main_.CurrentProgrammer;
        const std::string bits = ByteToBits(
            CheckedByte("Lockbits", "Lock Byte", [&] { return programmer.ReadLockByte(); }));
        const TDeviceOptions* options = Options();
        // The read map applies to this one display; the frame keeps its write map.
        frame.ShowLockBits(bits, options && options->LockBits ? options->LockBits->ReadMap
                                                              : std::string{});
        detail = "- Lockbits=" + bits;
    }
    main_.EndOp("Lockbits: Read Complete" + detail, " ");
    main_.ShowPage("FuseSheet");
}

} // namespace zel
