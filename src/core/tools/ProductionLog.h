#pragma once
// The production log: one CSV record per auto-program run, appended to a file that keeps
// every earlier record. The file is opened for append and each record is flushed as it is
// written, so a crash or a pulled cable loses nothing written before.

#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace zel {

struct TProductionRecord {
    std::string Time;        // ISO 8601 local time with its offset
    std::string Device;      // the selected device
    std::string Signature;   // as read from the target; empty when it could not be read
    std::string Serial;      // the serial number stored, in hex; empty when none was
    std::string Calibration; // the calibration bytes copied, in hex
    std::string Fuses;       // the fuse bytes programmed: "L=E1 H=D9 E=FF"
    std::string Lockbits;    // the lock byte programmed, in hex
    std::string FlashCrc;    // CRC-32 of the used Flash image, 8 hex digits
    std::string EepromCrc;   // idem of the used EEPROM image; empty without EEPROM
    std::string Result;      // "ok", or the failing step and its failure line
    double Seconds = 0;
};

inline constexpr std::string_view ProductionLogHeader =
    "time,device,signature,serial,calibration,fuses,lockbits,flash_crc32,eeprom_crc32,result,"
    "seconds";

// A CSV field: quoted (with inner quotes doubled) when it holds a comma, a quote or a line
// break, or begins or ends with a blank.
std::string CsvField(std::string_view text);
// One line of the log, without its line end.
std::string ProductionLogLine(const TProductionRecord& record);
// `when` as "2026-12-21T03:05:09+01:00" in local time.
std::string IsoLocalTime(std::time_t when);

class TProductionLog {
public:
    // Opens `path` for append; writes the header when the file is new or empty. Raises
    // std::runtime_error naming the file when it cannot be opened.
    explicit TProductionLog(std::string path);
    const std::string& Path() const { return path_; }
    // Appends and flushes one record; std::runtime_error when the write fails.
    void Append(const TProductionRecord& record);

private:
    std::string path_;
    std::ofstream out_;
};

} // namespace zel
