// Program and read the fuse bytes and lock bits through the device's fuse frame.
#include "commands/DeviceCommands.h"

#include "app/MainForm.h"
#include "fuses/BaseFuseFrame.h"

namespace zel {

void TDeviceCommands::ProgramFusesExecute() {
    if (!main_.CurrentProgrammer)
        return;
    TISPProgrammer& programmer = *main_.CurrentProgrammer;
    main_.StartOp("Programming: Fuses");
    if (!SignatureAllowsWrite(false))
        return;
    TBaseFuseForm& frame = Frame();
    std::string detail;
    // Low, high, extended: a byte that fails verification stops the rest.
    if (Has(dcWriteFuses)) {
        const std::string bits = frame.GetLowFuses();
        programmer.WriteFuses(BitsToByte(bits), false);
        detail += " Fuses=" + bits;
    }
    if (Has(dcHighFuses)) {
        const std::string bits = frame.GetHighFuses();
        programmer.WriteHighFuses(BitsToByte(bits));
        detail += " HighFuses=" + bits;
    }
    if (Has(dcExtFuses)) {
        const std::string bits = frame.GetExtFuses();
        programmer.WriteFuses(BitsToByte(bits), true);
        detail += " ExtFuses=" + bits;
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
    if (Has(dcReadFuses)) {
        const std::string bits = ByteToBits(programmer.ReadFuseByte(false));
        frame.ShowLowFuses(bits);
        detail += "Fuses=" + bits + " ";
    }
    if (Has(dcHighFuses)) {
        const std::string bits = ByteToBits(programmer.ReadHighFuseByte());
        frame.ShowHighFuses(bits);
        detail += "HighFuses=" + bits + " ";
    }
    if (Has(dcExtFuses)) {
        const std::string bits = ByteToBits(programmer.ReadFuseByte(true));
        frame.ShowExtFuses(bits);
        detail += "ExtFuses=" + bits + " ";
    }
    main_.ShowPage("FuseSheet");
    main_.EndOp("Fuses: Read Complete" + detail, " ");
}

void TDeviceCommands::ProgramLockbitsExecute() {
    if (!main_.CurrentProgrammer || !Has(dcWriteLockBits))
        return;
    main_.StartOp("Programming: Lockbits");
    if (!SignatureAllowsWrite(false))
        return;
    TBaseFuseForm& frame = Frame();
    main_.CurrentProgrammer->WriteLockBits(frame.GetLockBits());
    main_.EndOp("Lockbits: Programming Complete - Lockbits=" + ByteToBits(frame.GetLockBits()),
                " ");
}

void TDeviceCommands::ReadLockBitsExecute() {
    if (!main_.CurrentProgrammer)
        return;
    main_.StartOp("Lockbits: Reading");
    std::string detail;
    if (Has(dcReadLockBits)) {
        TBaseFuseForm& frame = Frame();
        const std::string bits = ByteToBits(main_.CurrentProgrammer->ReadLockByte());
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
