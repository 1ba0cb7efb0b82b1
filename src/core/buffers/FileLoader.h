#pragma once
// Program files: format detection, the readers that fill a memory image, and the writers.
// TFileLoader has no instances; every format is one row of FileFormats() (FileFormats.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/WholeFile.h"
#include "base/isperrors.h"
#include "buffers/HexList.h"

namespace zel {

namespace codecs {
struct TTextImage;
}

// Program-file format codes (FileTypeCode values).
using FileTypeCode = int;
inline constexpr FileTypeCode ftEmptyOrBinary = -2; // no line at all
inline constexpr FileTypeCode ftFileNotFound = -1;
inline constexpr FileTypeCode ftAutoDetect = 0; // no text format accepted the file
inline constexpr FileTypeCode ftIntelIntellex = 1;
inline constexpr FileTypeCode ftIntelMCS86 = 2;
inline constexpr FileTypeCode ftIntelHex32 = 3;
inline constexpr FileTypeCode ftMotorolaEXORciser = 4;
inline constexpr FileTypeCode ftMotorolaEXORmacs = 5;
inline constexpr FileTypeCode ftMotorola32 = 6;
inline constexpr FileTypeCode ftExtendedTektronix = 7;
inline constexpr FileTypeCode ftTektronix = 8;
inline constexpr FileTypeCode ftAtmelGeneric16 = 9;
inline constexpr FileTypeCode ftAtmelGeneric8 = 10;
inline constexpr FileTypeCode ftBinary = 11;
inline constexpr FileTypeCode ftElf = 12; // avr-gcc's executable: loaded by its segments

// Results of LoadFile and LoadBinaryFile.
inline constexpr int LoadOK = 0;
inline constexpr int LoadFailed = -1;     // bad data, or larger than the buffer
inline constexpr int LoadCannotOpen = -2; // missing, unreadable or not a file; buffer untouched

// Results of SaveFile and SaveBinaryFile.
inline constexpr int SaveOK = 0;
inline constexpr int SaveFailed = 1;     // building or writing the file failed
inline constexpr int SaveOutOfRange = 2; // the format cannot hold an address; nothing written

class EFileLoader : public Exception {
public:
    using Exception::Exception;
};

class EUnknownFileType : public EFileLoader {
public:
    EUnknownFileType() : EFileLoader("Unknown File ID") {}
};

// Raised by a writer for data the format cannot address; SaveFile turns it into SaveOutOfRange.
class EFormatRange : public EFileLoader {
public:
    using EFileLoader::EFileLoader;
};

// How a load treats what it reads.
struct TLoadOptions {
    // Records with a wrong checksum load as they stand (for old tools that wrote wrong sums).
    bool IgnoreChecksums = false;
};

// What detection made of a program file.
struct TDetection {
    FileTypeCode Code = ftAutoDetect;
    // A text whose first record line starts with a known record mark (':' 'S' '%' '/', or
    // a lower-case 's') but that breaks its format's rules: never read as a binary image.
    // Line is the 1-based number of the first bad line (0 when no line was bad but no data
    // record came either), Reason why it is bad.
    bool BadRecords = false;
    std::size_t Line = 0;
    std::string Reason;
};

// A program file read into memory once and split into its lines (RecordLines) when they
// are first asked for, so that detection and loading walk the same lines. A text that
// detection took whole (the usual file of each text format) is loaded whole too, and never
// split. Moving it keeps the lines valid.
class TFileText {
public:
    TFileText();
    ~TFileText();
    TFileText(TFileText&&) noexcept;
    TFileText& operator=(TFileText&&) noexcept;

    std::string_view Text() const { return {bytes_.get(), size_}; }
    std::span<const std::string_view> Lines() const;

private:
    friend class TFileLoader;
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    mutable std::vector<std::string_view> lines_;
    mutable bool split_ = false;
    // The code of a text detection accepted whole (0 for any other), and its data.
    mutable FileTypeCode wholeCode_ = 0;
    mutable std::unique_ptr<codecs::TTextImage> wholeImage_;
};

class TFileLoader {
public:
    TFileLoader() = delete;

    // -1 when the path names no readable file, -2 when it holds no line, else 0..10 (12 for
    // an ELF file). The records' checksums are compared unless ignoreChecksums is set; the
    // Tektronix header checksum is compared always.
    static FileTypeCode DetectFileType(const std::string& path);
    static FileTypeCode DetectFileType(std::span<const std::string> lines);
    static FileTypeCode DetectFileType(std::span<const std::string_view> lines,
                                       bool ignoreChecksums = false);
    // Detection of a file read by ReadFileText, with the first bad record of a damaged one.
    static TDetection Detect(const TFileText& file, const TLoadOptions& options = {});

    // A file name that is always read as a binary image (".bin", any letter case).
    static bool IsBinaryFileName(std::string_view path);
    // Bytes a program file for a memory of size bytes can take: for a text format the widest
    // file that writes every byte in a record of its own, with room for headers and blanks.
    static std::uint64_t LargestFileFor(std::uint32_t size);

    // Display name of a code; EUnknownFileType for codes outside -2..12.
    static std::string FileTypeName(FileTypeCode code);

    // Detects the format (requested is ignored: every load detects) and reads the file into
    // buffer after clearing it; FileName becomes the path. LoadFailed when a record lies
    // beyond the buffer (bytes stored before it stay). A file that cannot be read gives
    // LoadCannotOpen and leaves buffer and FileName as they were.
    // A text that opens with a record mark but is damaged gives LoadFailed.
    static int LoadFile(const std::string& path, THexList& buffer,
                        FileTypeCode requested = ftAutoDetect);
    // Same, on a file already in memory (no FileName change).
    static int LoadText(std::string_view text, THexList& buffer, const TLoadOptions& options = {});
    // The text's record lines: a UTF-8 byte-order mark before the first and a DOS end-of-file
    // mark after the last are dropped, and so are blanks and tabs at the end of each line.
    static std::vector<std::string_view> RecordLines(std::string_view text);

    // The whole file and its lines (RecordLines), or nothing when the path names no regular
    // file that can be read (reason, when given, then holds the system's words).
    static std::optional<TFileText> ReadFileText(const std::string& path,
                                                 std::string* reason = nullptr);
    // Clears buffer and reads lines that detection gave code for (no FileName change); codes
    // of no text format read nothing. LoadFailed as LoadFile.
    static int LoadLines(std::span<const std::string_view> lines, FileTypeCode code,
                         THexList& buffer);
    // Same, on a file read by ReadFileText that detection gave code for.
    static int LoadDetected(const TFileText& file, FileTypeCode code, THexList& buffer);

    // Raw image (or bare hexadecimal text) from byte 0. LoadFailed when the file is larger
    // than the buffer, LoadCannotOpen when it cannot be read; both leave the buffer untouched.
    static int LoadBinaryFile(const std::string& path, THexList& buffer);
    // Same, on a file already in memory (no FileName change).
    static int LoadBinaryText(std::string_view content, THexList& buffer);

    // Writes the used part of buffer in the format of code (1..10; other codes write an
    // empty file), whole or not at all. FileName is not changed. reason, when given, gets
    // the system's words for a failed write.
    static int SaveFile(TFileStore& store, const std::string& path, const THexList& buffer,
                        FileTypeCode code, std::string* reason = nullptr);
    // Text of the file SaveFile would write; EFormatRange for data the format cannot address.
    static std::string FormatText(const THexList& buffer, FileTypeCode code);
    // All Size bytes; FileName becomes the path when the file was written.
    static int SaveBinaryFile(TFileStore& store, const std::string& path, THexList& buffer,
                              std::string* reason = nullptr);

private:
    // The code Detect gives file. keepImage keeps the data of a text taken whole with the
    // file for its load; without it the records are checked and summed, not decoded.
    static FileTypeCode DetectCode(const TFileText& file, bool ignoreChecksums, bool keepImage);
};

} // namespace zel
