#pragma once
// The programmer board's command bytes, one table for both links. Every command starts with
// one of these (SendCommand), its data follows with SendByte, and most end with a reply
// code (ReadAck). The simulated board decodes them on its own, so it stays an independent
// check of what the drivers send.

#include <cstdint>

namespace zel::board {

inline constexpr std::uint8_t SetAddress = 'A';        // address hi, lo
inline constexpr std::uint8_t AddressBank = 'z';       // 0 or 1; one byte back, no reply code
inline constexpr std::uint8_t WriteFlashBlock = 'B';   // 64 data bytes (byte-wise Flash)
inline constexpr std::uint8_t WriteFlashPages = 'Q';   // page count lo, hi; the page records
inline constexpr std::uint8_t WriteEepromBlocks = 'G'; // block count hi, lo; the blocks
inline constexpr std::uint8_t ReadEepromBlock = 'g';   // the next 64 EEPROM bytes back
inline constexpr std::uint8_t ReadFlashBlock = 'b';    // count lo, hi; that many bytes back
inline constexpr std::uint8_t ChipErase = 'E';         // reply code after a 20 ms pause
inline constexpr std::uint8_t ReadSignature = 's';     // three signature bytes back
inline constexpr std::uint8_t EnterProgMode = 'P';
inline constexpr std::uint8_t LeaveProgMode = 'p';
inline constexpr std::uint8_t Identify = 'S';           // nine characters back
inline constexpr std::uint8_t HardwareVersion = 'v';    // major, minor, one unchecked byte
inline constexpr std::uint8_t FirmwareVersion = 'V';    // version hi, lo
inline constexpr std::uint8_t WriteDelays = 'T';        // Flash, Flash, EEPROM, erase delay (ms)
inline constexpr std::uint8_t ResetDelay = 'X';         // delay hi, lo
inline constexpr std::uint8_t ProgrammingOptions = 'O'; // mode, option, speed code
inline constexpr std::uint8_t WriteFuse = 'F';          // three bytes from the write template
inline constexpr std::uint8_t ReadFuse = 'f';           // three bytes; the fuse byte back
inline constexpr std::uint8_t WriteLock = 'L';          // two bytes from the write template
inline constexpr std::uint8_t ReadLock = 'l';           // the lock byte back
inline constexpr std::uint8_t ReadCalibration = 'K';    // the calibration byte back
inline constexpr std::uint8_t IspByte = 'I';            // one byte of a raw ISP instruction

// The reply code that ends a command: done, or an error mark and the error's letter.
inline constexpr std::uint8_t ReplyDone = 0x0D;
inline constexpr std::uint8_t ReplyError = '?';
inline constexpr std::uint8_t ErrorChecksum = '$';
inline constexpr std::uint8_t ErrorNoTarget = 'C';
inline constexpr std::uint8_t ErrorVerify = 'V';

} // namespace zel::board
