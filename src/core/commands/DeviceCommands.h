#pragma once
// The Device menu's commands and the programmer's setup, information and firmware update:
// the execute and update handlers of the main window's actions that talk to the target
// through the current programmer. Each command is one operation of TMain; failures are
// exceptions that reach TMain::AppException.

#include "devices/DeviceObj.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

class TMain;
struct TAction;
class TBaseFuseForm;
struct TFuseReviewInput;
class THexList;
class TStartUp;
class IProcessLauncher;
class ILptDriverKit;

// The updater program next to the application, and its product argument.
inline constexpr std::string_view FirmwareUpdaterName = "Firmwareupdater";
inline constexpr std::string_view FirmwareUpdaterProduct = "zelisp";

// What a command that writes to the chip does when the chip's signature is another device's.
enum class TWrongDevicePolicy {
    Ask,    // the window: a warning asks, No (the default) fails the command
    Refuse, // batch: the command fails
    Write,  // batch --force: written anyway
};

class TDeviceCommands {
public:
    // launcher may be null: the firmware update then stays disabled.
    TDeviceCommands(TMain& main, TStartUp& startUp, IProcessLauncher* launcher);
    TDeviceCommands(const TDeviceCommands&) = delete;
    TDeviceCommands& operator=(const TDeviceCommands&) = delete;

    // Sets and clears the handlers of the actions this class serves.
    void Attach();
    void Detach();

    // Execute handlers. Auto program calls them directly, without the update rules.
    void DeviceEraseExecute();
    void ProgramFlashExecute();
    void ReadFlashExecute();
    void VerifyFlashExecute();
    void ProgramEEPROMExecute();
    void ReadEEPROMExecute();
    void VerifyeepromExecute();
    void ProgramFusesExecute();
    void ReadFusesExecute();
    void ProgramLockbitsExecute();
    void ReadLockBitsExecute();
    void DeviceRunExecute();
    void ResetCommand(); // ResetIt while no operation runs
    void ProgrammerOptionsExecute();
    void ProgrammerStatusExecute();
    void FirmwareUpdate1Click();
    void SlowTargetExecute();
    // Turns the window's read check of Flash reads on or off, stored in the settings.
    void CheckFlashReadsExecute();
    // Ctrl+Alt+Z: the search for the parallel port's ECR value, outside any operation.
    void EcrSearchHotKey();

    // Update handlers.
    void DeviceEraseUpdate(TAction& action);
    void ProgramFlashUpdate(TAction& action);
    void ReadFlashUpdate(TAction& action);
    void VerifyFlashUpdate(TAction& action);
    void ProgramEEPROMUpdate(TAction& action);
    void ReadEEPROMUpdate(TAction& action);
    void VerifyeepromUpdate(TAction& action);
    void ProgramFusesUpdate(TAction& action);
    void ReadFusesUpdate(TAction& action);
    void ProgramLockbitsUpdate(TAction& action);
    void ReadLockBitsUpdate(TAction& action);
    void DeviceRunUpdate(TAction& action);
    void ProgrammerOptionsUpdate(TAction& action);
    void ProgrammerStatusUpdate(TAction& action);
    void FirmwareUpdateUpdate(TAction& action);
    void SlowTargetUpdate(TAction& action);
    void CheckFlashReadsUpdate(TAction& action);

    TWrongDevicePolicy WrongDevice = TWrongDevicePolicy::Ask;
    // Added to the failure line of a refused write (batch: how to write anyway).
    std::string WrongDeviceNote;
    // Added to the failure line of a fuse or lock-bit write whose review was answered No.
    std::string ReviewNote;
    // The last program or erase command wrote nothing because its signature check or its
    // review was refused (a loop of writes stops there instead of asking again).
    bool WriteRefused() const { return writeRefused_; }

    // Which memory reads are taken twice and compared, a difference failing the read (fuse
    // and lock reads always are): unset, the window's rule (EEPROM always, Flash when the
    // "Check Flash Reads" setting is on); true, both (batch mode); false, neither.
    std::optional<bool> CheckMemoryReads;
    // The window's setting for Flash reads (default off).
    bool FlashReadCheckSetting() const;

    // Makes the parallel-port driver kit again when none is installed after the update.
    std::function<std::unique_ptr<ILptDriverKit>()> MakeLptDriver;

    // The ".upd" file that enables the firmware update; empty without a programmer.
    std::string FirmwareFile() const;

private:
    const TDevice* SelectedDevice() const;
    // HasCapability of the selected device for the programmer's mask; false without either.
    bool Has(TDeviceCapabilities flag) const;
    const TDeviceOptions* Options() const;
    // The device's own family frame is there (not a stand-in of another class).
    bool FrameFits() const;
    TBaseFuseForm& Frame() const;
    bool EepromTabEnabled() const;
    // The memory command's programmer call; the buffer's viewer is shown after it (after a
    // failure too when showOnFailure).
    void Transfer(std::string_view page, bool showOnFailure, const std::function<void()>& call);
    void ShowViewer(std::string_view page);
    // Inside a started operation, before anything is written: true when the chip's signature
    // is the selected device's (or names no catalogue device); otherwise asks or refuses as
    // WrongDevice says, and a refusal fails the operation with a line naming both devices.
    // erase: an unreadable signature lets the command go ahead (erasing revives a locked chip).
    bool SignatureAllowsWrite(bool erase);
    // The device's clock text and the ISP speed, for reviewing a fuse or lock-bit write.
    TFuseReviewInput ReviewInput() const;
    // Inside a started operation, before a fuse or lock-bit write: the changes become status
    // lines; marked ones are shown in the review, and unless the user answers Yes the
    // operation fails with a line of what would have been written.
    bool ReviewAllowsWrite(const TFuseReviewInput& input, std::string_view operation,
                           std::string_view prefix);
    void RunUpdater();
    // `read` into `buffer`; with `check`, read again into a scratch buffer of the same size
    // and compared: differing addresses are marked failed and fail the read with a line
    // naming them. The progress bar runs once over both reads.
    void CheckedRead(std::string_view memory, THexList& buffer, bool check,
                     const std::function<void(THexList&)>& read);
    // A fuse or lock byte, read twice; two answers fail the read.
    std::uint8_t CheckedByte(std::string_view operation, std::string_view what,
                             const std::function<std::uint8_t()>& read);

    TMain& main_;
    TStartUp& startUp_;
    bool writeRefused_ = false;
    IProcessLauncher* launcher_;
};

} // namespace zel
