#pragma once
// The names of the main window's actions, in one table: TMain adds an action under each,
// the command groups give them their work and the menus bind them by these names. A new
// command is a name here, a row of MainMenu.cpp's ActionTable (caption, hint, shortcut),
// its menu entry there, and its wiring in its command group.

namespace zel::actions {

// File
inline constexpr const char* LoadFlash = "LoadFlash";
inline constexpr const char* LoadEEPROM = "LoadEEPROM";
inline constexpr const char* SaveFlash = "SaveFlash";
inline constexpr const char* SaveEEPROM = "SaveEEPROM";
inline constexpr const char* SaveFlashBinary = "SaveFlashBinary";
inline constexpr const char* SaveEEPROMBinary = "SaveEEPROMBinary";
inline constexpr const char* ReloadFlash = "ReloadFlash";
inline constexpr const char* ReloadEEPROM = "ReloadEEPROM";
inline constexpr const char* ClearFlash = "ClearFlash";
inline constexpr const char* ClearEEPROM = "ClearEEPROM";
inline constexpr const char* IgnoreChecksums = "IgnoreChecksums";
inline constexpr const char* LoadWorkSpace = "LoadWorkSpace";
inline constexpr const char* SaveWorkspace = "SaveWorkspace";

// Device
inline constexpr const char* DeviceErase = "DeviceErase";
inline constexpr const char* calibrc = "calibrc";
inline constexpr const char* ProgramFlash = "ProgramFlash";
inline constexpr const char* ProgramEEPROM = "ProgramEEPROM";
inline constexpr const char* ProgramLockbits = "ProgramLockbits";
inline constexpr const char* ProgramFuses = "ProgramFuses";
inline constexpr const char* ReadFlash = "ReadFlash";
inline constexpr const char* ReadEEPROM = "ReadEEPROM";
inline constexpr const char* ReadLockBits = "ReadLockBits";
inline constexpr const char* ReadFuses = "ReadFuses";
inline constexpr const char* ReadCal = "ReadCal";
inline constexpr const char* CheckFlashReads = "CheckFlashReads";
inline constexpr const char* VerifyFlash = "VerifyFlash";
inline constexpr const char* Verifyeeprom = "Verifyeeprom";
inline constexpr const char* DeviceRun = "DeviceRun";
inline constexpr const char* AutoProgram = "AutoProgram";
inline constexpr const char* SlowTarget = "SlowTarget";

// View
inline constexpr const char* ViewCheckSum = "ViewCheckSum";
inline constexpr const char* ProgrammerStatus = "ProgrammerStatus";
inline constexpr const char* ProgrammerOptions = "ProgrammerOptions";
inline constexpr const char* ViewFlash = "ViewFlash";
inline constexpr const char* ViewEEPROM = "ViewEEPROM";
inline constexpr const char* ViewFuses = "ViewFuses";
inline constexpr const char* ViewStatus = "ViewStatus";
inline constexpr const char* ViewCharsAscii = "ViewCharsAscii";
inline constexpr const char* ViewCharsOem = "ViewCharsOem";

// Support
inline constexpr const char* RandomData = "RandomData";
inline constexpr const char* PageFile = "PageFile";
inline constexpr const char* FillWithXPages = "FillWithXPages";

// Help
inline constexpr const char* ViewReadMe = "ViewReadMe";
inline constexpr const char* FirmwareUpdate = "FirmwareUpdate";

// The Reset button: the cancel request while an operation runs, else the reset command.
inline constexpr const char* ResetIt = "ResetIt";

} // namespace zel::actions
