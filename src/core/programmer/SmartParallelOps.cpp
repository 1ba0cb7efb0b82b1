// Device operations of the parallel programmer, built from the link's commands. The
// serial driver inherits them; where LinkMode is 1 they add the waits that link needs.

#include <cstdio>

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/isperrors.h"
#include "buffers/HexList.h"
#include "devices/DeviceObj.h"
#include "programmer/BoardCommands.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartParallel.h"
#include "programmer/ThreadPriority.h"

namespace zel {

namespace {

// 128 KiB, the reach of a 16-bit address that counts two-byte words: 65,536 x 2 = 131,072 bytes.
// Flash from here on needs the extended address.
constexpr std::uint32_t UpperFlashStart = 0x20000;
constexpr int FlashReadBlock = 16;
// The read command for EEPROM, like the write command for unpaged Flash, carries no length, so
// this size and FlashWriteBlock must match what the board transfers.
constexpr int EepromReadBlock = 64;
constexpr int FlashWriteBlock = 64;

// A block holds data when one of its bytes differs from the erased value.
bool holdsData(const THexList& image, std::uint32_t address, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i)
        if (image.GetValue(address + i) != EmptyValue)
            return true;
    return false;
}

// Two digits with a leading zero, so 0x0A gives "0A"; the third character is the terminating null.
std::string hex2(std::uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// The address has at least four digits and grows when needed: 0x20 prints as 0020, 0x1F000 as
// 1F000.
std::string verifyLine(std::uint32_t address, std::uint8_t read, std::uint8_t expected) {
    char text[80];
    std::snprintf(text, sizeof text, "Verify Failed at %04Xh: Read %02Xh - Should have been %02Xh",
                  address, read, expected);
    return text;
}

bool isPair(std::string_view templ, int pair, std::string_view what) {
    return templ.substr(std::size_t(pair) * 2, 2) == what;
}

std::uint8_t pairByte(std::string_view templ, int pair) {
    return HexPairToByte(templ.substr(std::size_t(pair) * 2, 2));
}

// A pair of a write template: the data byte at "??", otherwise its hex value.
std::uint8_t writePair(std::string_view templ, int pair, std::uint8_t value) {
    return isPair(templ, pair, "??") ? value : pairByte(templ, pair);
}

// Called before anything is sent, so a device without this fuse fails with the link untouched. A
// null option set arrives here as a null fuse too.
void requireFuse(const TFuseOptions* fuse, const std::string& hardwareName) {
    if (!fuse)
        throw EISPException("Internal error: the device has no such fuse byte", false, {},
                            hardwareName);
}

} // namespace

// Runs the erase at the slow speed on links other than the serial one and restores the chosen
// speed afterwards. Only the preparation may fail silently; an error from the erase command itself
// still reaches the caller.
void TSmartParallel::EraseChip() {
    try {
        EnsureTarget();
    } catch (const Exception&) {
        // Erasing is what revives a locked or confused target, so it goes ahead regardless.
    }
    if (Context.Link.LinkMode != 1)
        SendParameters(true);
    SetAddress(0);
    SendCommand(board::ChipErase);
    // Gives the chip time to erase before the reply is awaited.
    Context.Clock().Sleep(20);
    ReadAck();
    if (Context.Link.LinkMode != 1)
        SendParameters(false);
}

// Returns three bytes as six hex digits. Called outside programming mode it goes through
// EnsureTarget, which reads the signature once itself by way of CheckTarget; the second read then
// fills text.
void TSmartParallel::ReadSignature(std::string& text) {
    text.clear();
    if (!InProgMode)
        EnsureTarget();
    if (Context.Link.LinkMode != 1)
        SendParameters(true);
    SendCommand(board::ReadSignature);
    for (int i = 0; i < 3; ++i)
        text += hex2(ReceiveByte());
    ReadAck();
    SendParameters(false);
}

void TSmartParallel::ProgramFlash(THexList& image) {
    EnsureTarget();
    // Held by scope, so it ends on every way out, including a thrown cancel.
    TLowPriorityScope lowPriority(Context.ThreadPriority);
    if (Capable(dcPagedFlash)) {
        ProgramFlashPaged(image);
        return;
    }
    // A negative end means that the image holds no data, and nothing is written.
    const std::int64_t last = image.LastUsedLineEnd();
    if (last < 0)
        return;
    SetAddress(0);
    // The address the board stands at after the last block. It advances by itself, so SetAddress
    // is needed only after a gap: with data at 0, 64 and 192, the blocks at 0 and 64 follow on,
    // next becomes 128, and 192 needs a new address.
    std::uint32_t next = 0;
    for (std::uint32_t a = 0; std::int64_t(a) <= last; a += FlashWriteBlock) {
        if (!holdsData(image, a, FlashWriteBlock))
            continue;
        if (a != next)
            SetAddress(a);
        Streaming([&] {
            SendCommand(board::WriteFlashBlock);
            for (std::uint32_t i = 0; i < FlashWriteBlock; ++i)
                SendByte(image.GetValue(a + i));
        });
        // The board now programs the block and should next have a reply to send; if it is still
        // listening, the two sides have lost step.
        if (!WaitReady())
            Fail(TimedOutMessage);
        ReadAck();
        next = a + FlashWriteBlock;
        // After the reply, so a cancel here leaves the board between commands.
        DoProgress(std::int32_t(a + FlashWriteBlock), Device->FlashSize);
    }
}

// Each record has the layout sendPart uses: length, page number high, page number low, data. Here
// that is one byte for page 0.
void TSmartParallel::FillFlashRecords(std::uint32_t records) {
    // One erased byte at the start of the part: programming 0xFF leaves every cell as it is.
    const std::uint32_t pageMs = FlashTime != 0 ? FlashTime : std::uint32_t(Device->FlashDelay);
    for (std::uint32_t r = 0; r < records; ++r) {
        SendByte(1);
        SendByte(0);
        SendByte(0);
        SendByte(EmptyValue);
        // The board writes a page per record; on the serial link it must keep up.
        if (Context.Link.LinkMode == 1)
            WaitMicroseconds(pageMs * 1000);
    }
}

// Each record has the layout ProgramEEPROM uses: address high, address low, length, data. The
// value must be the one the image holds at that address, so that repeated writes agree with the
// data being programmed.
void TSmartParallel::FillEepromRecords(std::uint32_t records, std::uint32_t address,
                                       std::uint8_t value) {
    for (std::uint32_t r = 0; r < records; ++r) {
        SendByte(static_cast<std::uint8_t>((address >> 8) & 0xFF));
        SendByte(static_cast<std::uint8_t>(address & 0xFF));
        SendByte(1);
        SendByte(value);
        if (Context.Link.LinkMode == 1)
            WaitMicroseconds(std::uint32_t(Device->EepromDelay) * 1000);
    }
}

// Programs the Flash in one part, or in two when it is larger than 128 KiB, with one command per
// part. Pages without data are left out, so the part's page count must be known before its command
// starts.
void TSmartParallel::ProgramFlashPaged(const THexList& image) {
    const bool extended = Capable(dcExtendedAddress);
    const std::uint32_t pageSize = std::uint32_t(Device->PageSize);
    const std::uint32_t flashSize = std::uint32_t(Device->FlashSize);
    if (pageSize == 0)
        throw EISPException("Internal error: paged device without a page size");
    // Pages per part. With 256 KiB of Flash and 256-byte pages, 262,144 / 256 = 1024 is halved to
    // 512; a Flash of exactly 128 KiB stays in one part.
    std::uint32_t pages = flashSize / pageSize;
    if (flashSize > UpperFlashStart)
        pages /= 2;

    // Sends the pages of one part starting at `base`, numbered from 0 inside the part, in one
    // 'Q' command; `report` gives the progress after each page.
    const auto sendPart = [&](std::uint32_t base, std::uint32_t count, auto report) {
        // Counts complete records only. It rises after a page's last byte and before report can
        // raise a cancel, so count - sent is exactly what the board still expects: with 5
        // announced and 2 sent, three fillers follow.
        std::uint32_t sent = 0;
        Streaming(
            [&] {
                SendCommand(board::WriteFlashPages);
                // The board waits for exactly this many records. The loop below picks pages with
                // the same test that countPages uses, so the two numbers agree.
                SendByte(static_cast<std::uint8_t>(count & 0xFF));
                SendByte(static_cast<std::uint8_t>((count >> 8) & 0xFF));
                for (std::uint32_t p = 0; p < pages; ++p) {
                    const std::uint32_t address = base + p * pageSize;
                    if (holdsData(image, address, pageSize)) {
                        // One byte holds the length, so a page of 256 bytes is announced as 0.
                        SendByte(static_cast<std::uint8_t>(pageSize & 0xFF));
                        // The page number starts at 0 in each part, and the extended address
                        // decides which half it means. Page 300 (0x012C) goes out as 0x01, 0x2C.
                        SendByte(static_cast<std::uint8_t>((p >> 8) & 0xFF));
                        SendByte(static_cast<std::uint8_t>(p & 0xFF));
                        for (std::uint32_t i = 0; i < pageSize; ++i)
                            SendByte(image.GetValue(address + i));
                        ++sent;
                    }
                    // Waits after blank pages too. With SckSpeed 2 and a FlashDelay of 10 this is
                    // 20,000 microseconds; with SckSpeed 0 there is no wait.
                    if (Context.Link.LinkMode == 1)
                        WaitMicroseconds(std::uint32_t(Context.Link.SckSpeed) *
                                         std::uint32_t(Device->FlashDelay) * 1000);
                    report(p, sent);
                }
            },
            [&] { FillFlashRecords(count - sent); });
        ReadAck();
    };
    const auto countPages = [&](std::uint32_t base) {
        std::uint32_t count = 0;
        for (std::uint32_t p = 0; p < pages; ++p)
            if (holdsData(image, base + p * pageSize, pageSize))
                ++count;
        return count;
    };

    // An earlier operation may have left the upper half selected, so the lower one is chosen
    // explicitly. This must happen before the page command, since nothing else may be sent inside
    // it.
    if (extended)
        LoadExtendedAddress(0);
    const std::uint32_t lower = countPages(0);
    DoProgress(0, std::int32_t(lower));
    if (lower > 0)
        sendPart(0, lower, [&](std::uint32_t, std::uint32_t sent) {
            // Counted in pages sent, so the bar ends at its maximum.
            DoProgress(std::int32_t(sent), std::int32_t(lower));
        });

    if (flashSize <= UpperFlashStart)
        return;
    // Page 0 of the second part lies at 128 KiB only when the first part fills that range exactly,
    // as 512 pages of 256 bytes do.
    if (extended && pages * pageSize == UpperFlashStart)
        LoadExtendedAddress(1);
    const std::uint32_t upper = countPages(UpperFlashStart);
    if (upper == 0)
        return;
    const std::int32_t total = std::int32_t(flashSize / pageSize);
    // Progress here counts page positions rather than pages sent: with 512 pages per part, the
    // last one reports 512 + 511 + 1 = 1024 of 1024.
    sendPart(UpperFlashStart, upper, [&](std::uint32_t p, std::uint32_t) {
        DoProgress(std::int32_t(pages + p + 1), total);
    });
}

// Reads the whole Flash in 16-byte blocks into the image, or compares it with the image.
void TSmartParallel::TransferFlash(THexList& image, bool verify) {
    EnsureTarget();
    TLowPriorityScope lowPriority(Context.ThreadPriority);
    const bool extended = Capable(dcExtendedAddress);
    const std::int32_t flashSize = Device->FlashSize;
    SetAddress(0);
    if (extended)
        LoadExtendedAddress(0);
    // A Flash smaller than 16 bytes is read as one shorter block, and a size of 0 or less ends the
    // operation below before the loop, which could not advance with a zero step.
    const int block = flashSize < FlashReadBlock ? flashSize : FlashReadBlock;
    DoProgress(0, flashSize);
    if (block <= 0)
        return;

    std::uint8_t scratch[FlashReadBlock];
    int differences = 0;
    for (std::int32_t a = 0; a < flashSize - 1; a += block) {
        // 131,072 is a multiple of the 16-byte block, so the loop lands exactly on this address.
        if (extended && std::uint32_t(a) == UpperFlashStart)
            LoadExtendedAddress(1);
        // Reported between two block commands, so a cancel here leaves the link at a command
        // boundary and needs no Streaming.
        DoProgress(a, flashSize);
        ReadBlock(scratch, board::ReadFlashBlock, block, 0);
        for (int i = 0; i < block; ++i) {
            const std::uint32_t address = std::uint32_t(a + i);
            if (!verify) {
                image.SetValue(address, scratch[i]);
                continue;
            }
            const std::uint8_t expected = image.GetValue(address);
            if (scratch[i] == expected) {
                image.SetStatus(address, ps_verified);
            } else {
                image.SetStatus(address, ps_failed);
                // Limits the status log to the first 1000 differences; later ones are still
                // counted and marked in the image.
                if (differences < 1000)
                    StatusLine(verifyLine(address, scratch[i], expected));
                ++differences;
            }
        }
        Context.ProcessPendingMessages();
    }
    // The bytes are marked as read only after the whole Flash has arrived, so this marking does
    // not happen when a read breaks off.
    if (!verify) {
        for (std::int32_t a = 0; a < flashSize; ++a)
            image.SetStatus(std::uint32_t(a), ps_read);
        return;
    }
    // Raised after the full pass, so every byte compared has its verified or failed status by
    // then.
    if (differences > 0)
        throw EVerifyError("Flash: Verification Failed");
}

void TSmartParallel::ReadFlash(THexList& image) {
    TransferFlash(image, false);
}

void TSmartParallel::VerifyFlash(THexList& image, bool) {
    TransferFlash(image, true);
}

// Writes the EEPROM as one command made of addressed records. With PartialWrite, blocks that hold
// only the erased value are left out; otherwise all blocks are sent, for example 512 / 16 = 32
// records.
void TSmartParallel::ProgramEEPROM(THexList& image) {
    const std::int32_t eepromSize = Device->EepromSize;
    const std::int32_t block =
        Capable(dcEepromPaged) && Device->EepromPageSize > 0 ? Device->EepromPageSize : 16;
    const bool partial = Context.Link.PartialWrite;
    std::int32_t count = eepromSize / block;
    if (partial) {
        count = 0;
        for (std::int32_t a = 0; a < eepromSize; a += block)
            if (holdsData(image, std::uint32_t(a), std::uint32_t(block)))
                ++count;
        // Fails before EnsureTarget, so an empty buffer causes no traffic on the link.
        if (count == 0)
            Fail("EEPROM buffer is empty");
    }

    EnsureTarget();
    SetAddress(0);
    DoProgress(0, eepromSize);
    // A cancel completes the command with copies of a one-byte record of the first block
    // sent, which write the byte that block holds.
    std::int32_t first = 0;
    // Ends because a partial write gets here only with at least one block that holds data. A full
    // write keeps address 0.
    while (partial && !holdsData(image, std::uint32_t(first), std::uint32_t(block)))
        first += block;
    std::int32_t sent = 0;
    Streaming(
        [&] {
            SendCommand(board::WriteEepromBlocks);
            // High byte first, the other way round from the page count of the Flash command.
            SendByte(static_cast<std::uint8_t>((count >> 8) & 0xFF));
            SendByte(static_cast<std::uint8_t>(count & 0xFF));
            for (std::int32_t a = 0; a < eepromSize; a += block) {
                if (!partial || holdsData(image, std::uint32_t(a), std::uint32_t(block))) {
                    SendByte(static_cast<std::uint8_t>((a >> 8) & 0xFF));
                    SendByte(static_cast<std::uint8_t>(a & 0xFF));
                    SendByte(static_cast<std::uint8_t>(block & 0xFF));
                    for (std::int32_t i = 0; i < block; ++i)
                        SendByte(image.GetValue(std::uint32_t(a + i)));
                    // Raised once the record is complete and before DoProgress can raise a cancel,
                    // which keeps count - sent equal to the records the board still waits for.
                    ++sent;
                    // The board writes byte by byte while the serial link keeps sending: 16 bytes
                    // at an EepromDelay of 4 take 64,000 microseconds.
                    if (Context.Link.LinkMode == 1)
                        WaitMicroseconds(std::uint32_t(block) * std::uint32_t(Device->EepromDelay) *
                                         1000);
                }
                // Called for skipped blocks too, so the progress follows the address and not the
                // number of records.
                DoProgress(a, eepromSize);
            }
        },
        [&] {
            FillEepromRecords(std::uint32_t(count - sent), std::uint32_t(first),
                              image.GetValue(std::uint32_t(first)));
        });
    ReadAck();
}

// Reads the EEPROM in 64-byte blocks into the image, or compares it with the image.
void TSmartParallel::TransferEEPROM(THexList& image, bool verify) {
    EnsureTarget();
    const std::int32_t eepromSize = Device->EepromSize;
    if (verify) {
        SetAddress(0);
        DoProgress(0, eepromSize);
    } else {
        DoProgress(0, eepromSize);
        SetAddress(0);
    }
    // A partial write leaves blank blocks as they were on the chip, so a verify must not compare
    // the blank bytes of the image.
    const bool skipBlank = verify && Context.Link.PartialWrite;
    bool failed = false;
    std::uint32_t address = 0;
    for (std::int32_t i = 0; i < eepromSize; i += EepromReadBlock) {
        DoProgress(i, eepromSize);
        // Anything thrown inside the block, also from the message pump, leaves bytes the board
        // still wants to send, so the link is marked as interrupted and the next EnsureTarget
        // resets it.
        Streaming([&] {
            SendCommand(board::ReadEepromBlock);
            for (int n = 0; n < EepromReadBlock; ++n, ++address) {
                // The byte is taken before the blank test, because the board sends all 64 whether
                // or not they are compared.
                const std::uint8_t value = ReceiveByte();
                if (!verify) {
                    image.SetValue(address, value);
                    Context.ProcessPendingMessages();
                    image.SetStatus(address, ps_read);
                    continue;
                }
                const std::uint8_t expected = image.GetValue(address);
                if (skipBlank && expected == EmptyValue)
                    continue;
                if (value == expected) {
                    image.SetStatus(address, ps_verified);
                } else {
                    image.SetStatus(address, ps_failed);
                    StatusLine(verifyLine(address, value, expected));
                    failed = true;
                }
            }
        });
        ReadAck();
    }
    if (failed)
        throw EVerifyError("EEPROM: Verification Failed");
}

void TSmartParallel::ReadEEPROM(THexList& image) {
    TransferEEPROM(image, false);
}

void TSmartParallel::VerifyEEPROM(THexList& image, bool) {
    TransferEEPROM(image, true);
}

void TSmartParallel::WriteFuseDescriptor(const TFuseOptions* fuse, std::uint8_t value) {
    requireFuse(fuse, HardwareName);
    const std::string_view templ = fuse->WriteCommand;
    EnsureTarget();
    SendParameters(true);
    SendCommand(board::WriteFuse);
    SendByte(pairByte(templ, 0));
    SendByte(writePair(templ, 1, value));
    SendByte(isPair(templ, 3, "XX") ? 0xFF : writePair(templ, 3, value));
    ReadAck();
}

// Sends two template bytes and a filler, then takes the fuse byte. An "XX" in the second place is
// sent as 0xFF. The chosen speed is restored only after the reply has been read.
std::uint8_t TSmartParallel::ReadFuseDescriptor(const TFuseOptions* fuse) {
    requireFuse(fuse, HardwareName);
    const std::string_view templ = fuse->ReadCommand;
    EnsureTarget();
    SendParameters(true);
    SendCommand(board::ReadFuse);
    SendByte(pairByte(templ, 0));
    SendByte(isPair(templ, 1, "XX") ? 0xFF : pairByte(templ, 1));
    SendByte(0xFF);
    const std::uint8_t value = ReceiveByte();
    ReadAck();
    SendParameters(false);
    return value;
}

// Writes the fuse, then reads it back through a separate command to check it.
void TSmartParallel::WriteFuses(std::uint8_t value, bool extended) {
    const TDeviceOptions* options = Options();
    const TFuseOptions* fuse = nullptr;
    if (options)
        fuse = extended ? static_cast<const TFuseOptions*>(options->ExtFuse.get())
                        : options->LowFuse.get();
    // Throws for a null fuse, which is why the lines below can use the pointer without a test.
    WriteFuseDescriptor(fuse, value);
    const std::uint8_t read = ReadFuseByte(extended);
    // The values are comparable only when reading and writing use the same bit layout; with
    // different maps the check is left out.
    if (fuse->ReadMap == fuse->WriteMap && read != value)
        throw EVerifyError(extended ? "Extended Fuse: Verification Failed"
                                    : "Low Fuses: Verification Failed");
    SendParameters(false);
}

void TSmartParallel::WriteHighFuses(std::uint8_t value) {
    const TDeviceOptions* options = Options();
    const TFuseOptions* fuse = options ? options->HighFuse.get() : nullptr;
    // As in WriteFuses, a null fuse ends here, before the pointer is followed.
    WriteFuseDescriptor(fuse, value);
    const std::uint8_t read = ReadHighFuseByte();
    if (fuse->ReadMap == fuse->WriteMap && read != value)
        throw EVerifyError("High Fuse: Verification Failed");
    SendParameters(false);
}

std::uint8_t TSmartParallel::ReadFuseByte(bool extended) {
    const TDeviceOptions* options = Options();
    const TFuseOptions* fuse = nullptr;
    if (options)
        fuse = extended ? static_cast<const TFuseOptions*>(options->ExtFuse.get())
                        : options->LowFuse.get();
    return ReadFuseDescriptor(fuse);
}

std::uint8_t TSmartParallel::ReadHighFuseByte() {
    const TDeviceOptions* options = Options();
    return ReadFuseDescriptor(options ? options->HighFuse.get() : nullptr);
}

// There is no read-back here; only the board's reply tells whether the command was taken.
void TSmartParallel::WriteLockBits(std::uint8_t value) {
    EnsureTarget();
    const TDeviceOptions* options = Options();
    // Kept as a string of its own, so the template stays valid whichever side of the choice it
    // came from.
    const std::string templ =
        options && options->LockBits ? options->LockBits->WriteCommand : "AC??XXFF";
    SendCommand(board::WriteLock);
    SendByte(writePair(templ, 1, value));
    SendByte(writePair(templ, 3, value));
    ReadAck();
}

// The read runs at the slow speed, and the chosen speed returns after the reply.
std::uint8_t TSmartParallel::ReadLockByte() {
    EnsureTarget();
    SendParameters(true);
    SendCommand(board::ReadLock);
    const std::uint8_t value = ReceiveByte();
    ReadAck();
    SendParameters(false);
    return value;
}

// Reads a single byte with the board's own command; ReadCalibrationBytes builds raw instructions
// instead, so that it can address several.
std::uint8_t TSmartParallel::ReadCalibrationByte() {
    EnsureTarget();
    SendParameters(true);
    SendCommand(board::ReadCalibration);
    const std::uint8_t value = ReceiveByte();
    ReadAck();
    SendParameters(false);
    return value;
}

// Adds two hex digits per byte to whatever text already holds, so four bytes add eight characters;
// a count of 0 adds none.
void TSmartParallel::ReadCalibrationBytes(std::int32_t count, std::string& text) {
    EnsureTarget();
    SendParameters(true);
    for (std::int32_t i = 0; i < count; ++i) {
        // Four transfers make one instruction: 38 00, the index, then a filler during which the
        // target shifts the calibration byte back. The first three results carry no data.
        IspTransfer(0x38);
        IspTransfer(0x00);
        IspTransfer(static_cast<std::uint8_t>(i));
        text += hex2(IspTransfer(0xFF));
    }
    SendParameters(false);
}

// EnsureTarget comes first because LeaveProgMode sends its command only while InProgMode is set;
// without it, a board not in programming mode would get no command at all.
void TSmartParallel::RunTarget() {
    EnsureTarget();
    LeaveProgMode();
}

} // namespace zel
