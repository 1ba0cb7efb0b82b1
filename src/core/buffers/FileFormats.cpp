#include "buffers/FileFormats.h"

#include <algorithm>
#include <array>

#include "buffers/FormatCodecs.h"

namespace zel {

namespace {

using namespace codecs;

constexpr std::array<TFileFormat, 15> kFormats{{
    {ftEmptyOrBinary, "File empty or binary", nullptr, nullptr, nullptr},
    {ftFileNotFound, "File not found", nullptr, nullptr, nullptr},
    {ftAutoDetect, "Auto Detect (Intel, Motorola, Tektronix)", nullptr, nullptr, nullptr},
    {ftIntelIntellex, "Intel Intellex 8/MDS", DetectIntel, ReadIntel, WriteIntel},
    {ftIntelMCS86, "Intel MCS-86", DetectIntel, ReadIntel, WriteIntel},
    {ftIntelHex32, "Intel Hex-32", DetectIntel, ReadIntel, WriteIntel},
    {ftMotorolaEXORciser, "Motorola EXORciser", DetectMotorola, ReadMotorola, WriteMotorola},
    {ftMotorolaEXORmacs, "Motorola EXORmacs", DetectMotorola, ReadMotorola, WriteMotorola},
    {ftMotorola32, "Motorola 32-bit", DetectMotorola, ReadMotorola, WriteMotorola},
    {ftExtendedTektronix, "Extended Tektronix", DetectExtendedTektronix, ReadExtendedTektronix,
     WriteExtendedTektronix},
    {ftTektronix, "Tektronix", DetectTektronix, ReadTektronix, WriteTektronix},
    {ftAtmelGeneric16, "Atmel Generic 16-Bit", DetectAtmelGeneric, ReadAtmelGeneric,
     WriteAtmelGeneric16},
    {ftAtmelGeneric8, "Atmel Generic 8-Bit", DetectAtmelGeneric, ReadAtmelGeneric,
     WriteAtmelGeneric8},
    {ftBinary, "Binary File", nullptr, nullptr, nullptr},
    {ftElf, "ELF", nullptr, nullptr, nullptr},
}};

} // namespace

std::span<const TFileFormat> FileFormats() {
    return kFormats;
}

const TFileFormat* FindFileFormat(FileTypeCode code) {
    auto it = std::find_if(kFormats.begin(), kFormats.end(),
                           [code](const TFileFormat& f) { return f.Code == code; });
    return it == kFormats.end() ? nullptr : &*it;
}

} // namespace zel
