#pragma once
// Detectors, readers and writers of the text formats; FileFormats.cpp puts them in its table.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "buffers/FileFormats.h"
#include "buffers/FileLoader.h"
#include "buffers/TextLines.h"

namespace zel::codecs {

FileTypeCode DetectIntel(std::span<const std::string_view> lines, bool ignoreChecksums,
                         TBadRecord& bad);
void ReadIntel(std::span<const std::string_view> lines, FileTypeCode code, THexList& buffer);
std::string WriteIntel(const THexList& buffer);

// The data records of a text taken whole (DetectIntelText and the other formats' ...Text):
// each record's bytes, decoded once, and the address of its first.
struct TTextImage {
    struct TRun {
        std::uint64_t Address;
        std::uint32_t Count;
        std::uint32_t First; // of its bytes in Bytes
    };
    std::vector<TRun> Runs;
    std::unique_ptr<std::uint8_t[]> Bytes;
    // The runs are words of two bytes, low byte first, that the line reader stores high byte
    // first (Atmel Generic 16-bit): where a run leaves the buffer, the word it leaves in
    // stores neither byte.
    bool HighByteFirst = false;
};

// The whole text at once, without splitting it into lines, for the usual file: records
// ended by CR LF, LF or CR (the last also by the end of the text), nothing else on any line,
// up to the end-of-file record or the end. The code DetectIntel gives such a text, or 0 for
// any other text (a blank line, trailing blanks, a byte-order mark, a bad record): those are
// detected line by line. image, when given, gets the data of an accepted text.
FileTypeCode DetectIntelText(std::string_view text, bool ignoreChecksums,
                             TTextImage* image = nullptr);
// Stores the data of an accepted text as the format's line reader stores its records.
void StoreTextImage(const TTextImage& image, THexList& buffer);

FileTypeCode DetectMotorola(std::span<const std::string_view> lines, bool ignoreChecksums,
                            TBadRecord& bad);
void ReadMotorola(std::span<const std::string_view> lines, FileTypeCode code, THexList& buffer);
// DetectIntelText for S-records: the code DetectMotorola gives the usual file, or 0.
FileTypeCode DetectMotorolaText(std::string_view text, bool ignoreChecksums,
                                TTextImage* image = nullptr);
std::string WriteMotorola(const THexList& buffer);

FileTypeCode DetectExtendedTektronix(std::span<const std::string_view> lines, bool ignoreChecksums,
                                     TBadRecord& bad);
void ReadExtendedTektronix(std::span<const std::string_view> lines, FileTypeCode code,
                           THexList& buffer);
// DetectIntelText for Extended Tektronix data and end records (a symbol record is refused).
FileTypeCode DetectExtendedTektronixText(std::string_view text, bool ignoreChecksums,
                                         TTextImage* image = nullptr);
std::string WriteExtendedTektronix(const THexList& buffer);

FileTypeCode DetectTektronix(std::span<const std::string_view> lines, bool ignoreChecksums,
                             TBadRecord& bad);
void ReadTektronix(std::span<const std::string_view> lines, FileTypeCode code, THexList& buffer);
// DetectIntelText for Tektronix records.
FileTypeCode DetectTektronixText(std::string_view text, bool ignoreChecksums,
                                 TTextImage* image = nullptr);
std::string WriteTektronix(const THexList& buffer);

FileTypeCode DetectAtmelGeneric(std::span<const std::string_view> lines, bool ignoreChecksums,
                                TBadRecord& bad);
void ReadAtmelGeneric(std::span<const std::string_view> lines, FileTypeCode code, THexList& buffer);
// DetectIntelText for Atmel Generic lines: the code DetectAtmelGeneric gives a text of lines of
// one kind, each ended by CR LF, LF or CR (the last also by the end of the text), or 0.
FileTypeCode DetectAtmelGenericText(std::string_view text, TTextImage* image = nullptr);
std::string WriteAtmelGeneric16(const THexList& buffer);
std::string WriteAtmelGeneric8(const THexList& buffer);

// Why a line is no record of the format (TBadRecord::Reason).
inline constexpr std::string_view kNoRecordMark = "no record mark";
inline constexpr std::string_view kLowerCaseMark = "lower-case record mark";
inline constexpr std::string_view kCutShort = "record cut short";
inline constexpr std::string_view kOddDigits = "odd number of digits";
inline constexpr std::string_view kNotHex = "not a hexadecimal digit";
inline constexpr std::string_view kWrongLength = "record length does not match";
inline constexpr std::string_view kBadChecksum = "wrong checksum";
inline constexpr std::string_view kBadHeaderChecksum = "wrong header checksum";
inline constexpr std::string_view kUnknownType = "unknown record type";
inline constexpr std::string_view kMixedLines = "word and byte lines mixed";

// A detector's verdict on lines[index]: 0, with the line and reason kept in bad.
inline FileTypeCode Reject(TBadRecord& bad, std::size_t index, std::string_view reason) {
    bad.Line = index;
    bad.Reason = reason;
    return 0;
}

// Longest line a writer builds: a record of 16 data bytes with its widest address and its end.
inline constexpr std::size_t MaxLineLength = 64;

// The text a writer builds, line by line. Each line is written in place into a block, and a
// full block goes to the text in one append, so no line is copied or appended on its own.
class TTextOut {
public:
    explicit TTextOut(std::size_t estimate) { text_.reserve(estimate); }
    TTextOut(const TTextOut&) = delete;
    TTextOut& operator=(const TTextOut&) = delete;

    // Room for one line of up to MaxLineLength characters, its CR LF included.
    char* Line() {
        if (BlockSize - used_ < MaxLineLength)
            Flush();
        return block_ + used_;
    }
    // Ends the line written from Line() up to end with CR LF.
    void EndLine(char* end) {
        *end++ = '\r';
        *end++ = '\n';
        used_ = static_cast<std::size_t>(end - block_);
    }
    void AppendLine(std::string_view line) {
        char* p = Line();
        std::memcpy(p, line.data(), line.size());
        EndLine(p + line.size());
    }
    std::string Take() {
        Flush();
        return std::move(text_);
    }

private:
    void Flush() {
        text_.append(block_, used_);
        used_ = 0;
    }

    // Small enough for the library to copy it with plain vector moves.
    static constexpr std::size_t BlockSize = 2048;
    std::string text_;
    std::size_t used_ = 0;
    char block_[BlockSize];
};

// Sum, modulo 256, of the bytes a record body writes as digit pairs, all but the last (its
// checksum): Intel records check its two's complement, S-records its ones' complement.
inline std::uint8_t SumBeforeChecksum(std::string_view body) {
    std::uint8_t sum = 0;
    std::size_t bytes = body.size() / 2;
    for (std::size_t i = 0; i + 1 < bytes; ++i)
        sum = static_cast<std::uint8_t>(sum + HexByteAt(body, 2 * i));
    return sum;
}

// The 16-byte lines with data up to used (the buffer's UsedLength, which a writer finds once).
// Each run of full lines (their last byte used) goes to full(address, data, lines) in one call;
// a run never crosses a 64 KiB window, so a writer decides its address records once a run.
// Every other line with data goes to part(address, bytes), bytes running from the line's
// first address to its last non-0xFF byte.
template <class Full, class Part>
void ForEachDataRun(const THexList& buffer, std::uint32_t used, Full&& full, Part&& part) {
    const std::uint8_t* values = buffer.Values().data();
    const std::uint64_t size = used;
    std::uint64_t line = 0;
    while (line < size) {
        const std::uint64_t window = std::min<std::uint64_t>((line | 0xFFFF) + 1, size);
        std::uint64_t end = line;
        while (window - end >= 16 && values[end + 15] != EmptyValue)
            end += 16;
        if (end > line) {
            full(static_cast<std::uint32_t>(line), values + line,
                 static_cast<std::uint32_t>((end - line) / 16));
            line = end;
            if (line == window)
                continue;
        }
        // A line whose last byte is empty or lies beyond used: trimmed back to its last
        // used byte.
        std::uint64_t last = std::min<std::uint64_t>(line + 16, size);
        while (last > line && values[last - 1] == EmptyValue)
            --last;
        if (last > line)
            part(static_cast<std::uint32_t>(line),
                 std::span<const std::uint8_t>(values + line, last - line));
        line += 16;
    }
}

// ForEachDataRun a line at a time: visit(address, bytes) for each line with data.
template <class Visit>
void ForEachDataLine(const THexList& buffer, std::uint32_t used, Visit&& visit) {
    ForEachDataRun(
        buffer, used,
        [&](std::uint32_t address, const std::uint8_t* data, std::uint32_t lines) {
            for (std::uint32_t i = 0; i < lines; ++i)
                visit(address + 16 * i, std::span<const std::uint8_t>(data + 16 * i, 16));
        },
        visit);
}

// Lines of the first used bytes: how much text to reserve for lineLength characters a line.
inline std::size_t TextEstimate(std::uint32_t used, std::size_t lineLength) {
    std::size_t lines = (static_cast<std::size_t>(used) + 15) / 16;
    return lines * lineLength + 2 * MaxLineLength;
}

// A byte beyond the buffer or beyond 32 bits: the buffer's own out-of-range error.
void StoreByte(THexList& buffer, std::uint64_t address, std::uint8_t value);

// A reader's way into the buffer: the values are taken once for the whole read.
class THexStore {
public:
    explicit THexStore(THexList& buffer) : buffer_(buffer), values_(buffer.Values()) {}

    // Stores count bytes written as digit pairs from text[pos] on at address and up. A run
    // that lies in the buffer is checked once; otherwise the bytes before the first one
    // outside it are stored and that one raises StoreByte's error.
    void Bytes(std::uint64_t address, std::string_view text, std::size_t pos, std::size_t count) {
        // The usual record: 16 bytes inside the buffer, four at a time.
        if (std::endian::native == std::endian::little && count == 16 &&
            address <= values_.size() && values_.size() - address >= 16) {
            std::uint8_t* out = values_.data() + address;
            const char* digits = text.data() + pos;
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t four = DecodeEightDigits(LoadEight(digits + 8 * i));
                std::memcpy(out + 4 * i, &four, sizeof four);
            }
            return;
        }
        AnyBytes(address, text, pos, count);
    }

private:
    void AnyBytes(std::uint64_t address, std::string_view text, std::size_t pos, std::size_t count);

    THexList& buffer_;
    std::span<std::uint8_t> values_;
};

// THexStore::Bytes for a single run.
inline void StoreHexBytes(THexList& buffer, std::uint64_t address, std::string_view text,
                          std::size_t pos, std::size_t count) {
    THexStore(buffer).Bytes(address, text, pos, count);
}

} // namespace zel::codecs
