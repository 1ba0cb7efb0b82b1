#pragma once
// The one table of program-file formats: code, display name, detector, reader and writer.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "buffers/FileLoader.h"

namespace zel {

// Where a detector stopped: the index of the first line that broke the format's rules, and
// which rule. Line stays NoBadLine when the walk ended without one (a file of no records).
struct TBadRecord {
    static constexpr std::size_t NoBadLine = static_cast<std::size_t>(-1);
    std::size_t Line = NoBadLine;
    std::string_view Reason;
};

// Walks the lines from the first; gives the format's code, or 0 when a line breaks the
// rules (that line and rule then in bad).
using TFormatDetector = FileTypeCode (*)(std::span<const std::string_view> lines,
                                         bool ignoreChecksums, TBadRecord& bad);
// Stores the records of an accepted file; a byte beyond the buffer raises EISPException.
using TFormatReader = void (*)(std::span<const std::string_view> lines, FileTypeCode code,
                               THexList& buffer);
// The file's text, lines ended by CR LF; EFormatRange for data the format cannot address.
using TFormatWriter = std::string (*)(const THexList& buffer);

struct TFileFormat {
    FileTypeCode Code;
    std::string_view Name;
    TFormatDetector Detect; // the family's detector; null for codes that are no text format
    TFormatReader Read;
    TFormatWriter Write;
};

// Every code from -2 to 12, in code order. Detection runs the distinct detectors in this
// order (Intel, Motorola, Extended Tektronix, Tektronix, Atmel Generic).
std::span<const TFileFormat> FileFormats();
const TFileFormat* FindFileFormat(FileTypeCode code);

} // namespace zel
