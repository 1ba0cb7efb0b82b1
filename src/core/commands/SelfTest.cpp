// "Support" > "Test Routines" > "Programming": the bench test of a programmer and a target.
// It counts verification failures instead of stopping at them, except where the device
// would not erase or take the paged file (nothing after that could be trusted).
#include "commands/AutoProgramCommands.h"

#include "app/MainForm.h"
#include "base/isperrors.h"
#include "commands/DeviceCommands.h"
#include "commands/ToolCommands.h"
#include "devices/DeviceObj.h"

#include <algorithm>

namespace zel {

namespace {

std::uint32_t FailedAddresses(const THexList& buffer) {
    std::uint32_t count = 0;
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        if (buffer.GetStatus(a) == TProgStatus(ps_failed))
            ++count;
    return count;
}

std::uint32_t Size(std::int32_t size) {
    return size > 0 ? static_cast<std::uint32_t>(size) : 0;
}

} // namespace

// The first and the last 16 bytes of the memory get a pattern of their own, so a fault at
// either end of the address range shows.
void TAutoProgramCommands::PlaceEndPatterns(THexList& buffer, std::uint32_t size) {
    size = std::min(size, buffer.Size());
    const std::uint32_t n = std::min<std::uint32_t>(16, size);
    for (std::uint32_t i = 0; i < n; ++i) {
        buffer.SetValue(i, static_cast<std::uint8_t>(0xA5 ^ i));
        buffer.SetValue(size - n + i, static_cast<std::uint8_t>(0x5A ^ (i << 4)));
    }
    main_.View().ViewersChanged();
}

void TAutoProgramCommands::SelfTestMemory(THexList& buffer, bool flash,
                                          std::uint32_t& patternsFailed,
                                          std::uint32_t& invalidBytes) {
    TISPProgrammer& programmer = *main_.CurrentProgrammer;
    try {
        if (flash) {
            programmer.ProgramFlash(buffer);
            programmer.VerifyFlash(buffer, true);
        } else {
            programmer.ProgramEEPROM(buffer);
            programmer.VerifyEEPROM(buffer, true);
        }
    } catch (const EVerifyError&) {
        ++patternsFailed;
        invalidBytes += FailedAddresses(buffer);
    }
}

void TAutoProgramCommands::Programming1Click() {
    const TDevice* device = SelectedDevice();
    if (!main_.CurrentProgrammer || !main_.CurrentProject || !device)
        return;
    TISPProgrammer& programmer = *main_.CurrentProgrammer;
    THexList& flash = main_.CurrentProject->FlashBuffer;
    THexList& eeprom = main_.CurrentProject->EEPROMBuffer;
    auto fail = [this](const std::string& message) {
        main_.UI().MessageDlg(message, TMsgDlgType::mtError, mbOK);
        main_.FailOp(message);
    };

    main_.StartOp("Prep1: Clearing Flash & Erasing Device");
    main_.FlashViewer.ClearBuffer();
    flash.Clear();
    main_.View().ViewersChanged();
    programmer.EraseChip();
    main_.EndOp("Prep1: Complete");

    main_.StartOp("Test1: Verifying Flash is empty");
    try {
        programmer.VerifyFlash(flash, true);
    } catch (const EVerifyError&) {
        fail("Test1: Failed - Device would not erase, cannot continue");
        return;
    }

    main_.StartOp("Prep2: Paged Test File");
    tools_.PageFileExecute();
    main_.EndOp("Prep2: Complete");

    main_.StartOp("Test2: Programming Paged Test File");
    try {
        programmer.ProgramFlash(flash);
        programmer.VerifyFlash(flash, true);
    } catch (const EVerifyError&) {
        fail("Test2: Failed - Verification of Page File failed");
        return;
    }

    std::uint32_t patterns = 0;
    std::uint32_t bytes = 0;
    auto passes = [&](bool onFlash) {
        for (int pass = 0; pass < 10; ++pass) {
            if (onFlash)
                programmer.EraseChip();
            tools_.RandomDataExecute();
            SelfTestMemory(onFlash ? flash : eeprom, onFlash, patterns, bytes);
        }
    };
    auto counted = [&](const char* stage) {
        return std::string(stage) + ": Complete - " + std::to_string(patterns) +
               " patterns failed, total of " + std::to_string(bytes) + " bytes of invalid data";
    };
    auto ends = [&](const char* stage, THexList& buffer, bool onFlash, std::int32_t size) {
        bytes = 0;
        std::uint32_t ignored = 0;
        programmer.EraseChip();
        PlaceEndPatterns(buffer, Size(size));
        SelfTestMemory(buffer, onFlash, ignored, bytes);
        main_.EndOp(std::string(stage) + ": Complete - total of " + std::to_string(bytes) +
                    " bytes of invalid data");
    };

    main_.StartOp("Prep3: Testing flash with 10 different random files");
    passes(true);
    main_.EndOp(counted("Prep3"));

    main_.StartOp("Prep4: Testing flash with data at start and end of flash");
    ends("Prep4", flash, true, device->FlashSize);

    patterns = 0;
    bytes = 0;
    main_.StartOp("Prep5: Testing EEPROM with 10 different random files");
    passes(false);
    main_.EndOp(counted("Prep5"));

    main_.StartOp("Prep6: Testing EEPROM with data at start and end of flash");
    ends("Prep6", eeprom, false, device->EepromSize);

    std::uint32_t triesFailed = 0;
    main_.StartOp("Prep7: Testing fuse writes with 500 tries");
    for (int i = 0; i < FuseTries; ++i) {
        try {
            device_.ProgramFusesExecute();
        } catch (const EVerifyError&) {
            ++triesFailed;
        }
        // Refused once (the review or the signature): asked no more, its line stays last.
        if (device_.WriteRefused())
            return;
    }
    main_.EndOp("Prep7: Complete - " + std::to_string(triesFailed) + " tries failed");
}

} // namespace zel
