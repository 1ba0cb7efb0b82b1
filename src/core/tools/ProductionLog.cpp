#include "tools/ProductionLog.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace zel {

std::string CsvField(std::string_view text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return std::string(text);
    std::string field = "\"";
    for (char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + '"';
}

std::string ProductionLogLine(const TProductionRecord& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", r.Seconds);
    std::string line;
    for (const std::string* field : {&r.Time, &r.Device, &r.Signature, &r.Serial, &r.Calibration,
                                     &r.Fuses, &r.Lockbits, &r.FlashCrc, &r.EepromCrc, &r.Result})
        line += CsvField(*field) + ",";
    return line + seconds;
}

std::string IsoLocalTime(std::time_t when) {
    const std::tm* local = std::localtime(&when);
    if (!local)
        return {};
    char text[40];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", local) == 0)
        return {};
    // %z gives +0100; the extended form puts a colon into the offset.
    const std::string_view iso = text;
    if (iso.size() < 5)
        return std::string(iso);
    return std::string(iso.substr(0, iso.size() - 2)) + ":" +
           std::string(iso.substr(iso.size() - 2));
}

TProductionLog::TProductionLog(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    const bool empty =
        !std::filesystem::exists(path_, ec) || std::filesystem::file_size(path_, ec) == 0;
    out_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
    if (!out_)
        throw std::runtime_error("Production log: cannot open " + path_);
    if (empty) {
        out_ << ProductionLogHeader << '\n';
        out_.flush();
        if (!out_)
            throw std::runtime_error("Production log: cannot write " + path_);
    }
}

void TProductionLog::Append(const TProductionRecord& record) {
    out_ << ProductionLogLine(record) << '\n';
    out_.flush();
    if (!out_)
        throw std::runtime_error("Production log: cannot write " + path_);
}

} // namespace zel
