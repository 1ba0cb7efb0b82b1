#pragma once
// The one table of program-file formats: code, display name, detector, reader and writer.

#include <span>
#include <string>
#include <string_view>

#include "buffers/FileLoader.h"

namespace zel {

// Walks the lines from the first; gives the format's code, or 0 when a line breaks the rules.
using TFormatDetector = FileTypeCode (*)(std::span<const std::string_view> lines,
                                         bool ignoreChecksums);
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

// Every code from -2 to 11, in code order. Detection runs the distinct detectors in this
// order (Intel, Motorola, Extended Tektronix, Tektronix, Atmel Generic).
std::span<const TFileFormat> FileFormats();
const TFileFormat* FindFileFormat(FileTypeCode code);

} // namespace zel
