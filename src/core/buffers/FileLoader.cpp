#include "buffers/FileLoader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/WholeFile.h"
#include "buffers/FileFormats.h"
#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"

namespace zel {

namespace {

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

// The file's bytes in one read, without filling the buffer first; false when the path names
// no regular file that can be read (reason then says why).
bool ReadFileBytes(const std::string& path, std::unique_ptr<char[]>& bytes, std::size_t& size,
                   std::string& reason) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        reason = ec ? ec.message()
                    : SystemReason(std::filesystem::is_directory(status) ? EISDIR : EINVAL);
        return false;
    }
    TFileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        reason = SystemReason(errno);
        return false;
    }
    std::uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // One read straight into the buffer: the stream's own buffer would only copy.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    size = static_cast<std::size_t>(length);
    bytes = std::make_unique_for_overwrite<char[]>(size);
    if (size != 0 && std::fread(bytes.get(), 1, size, file.get()) != size) {
        reason = SystemReason(std::ferror(file.get()) ? EIO : ENODATA);
        return false;
    }
    return true;
}

bool WriteFile(TFileStore& store, const std::string& path, std::string_view content,
               std::string* reason) {
    try {
        WriteWholeFile(store, path, content);
        return true;
    } catch (const EWholeFileWrite& e) {
        if (reason)
            *reason = e.Reason();
        return false;
    }
}

// The detector of the family whose records start with mark, or null.
TFormatDetector DetectorForMark(char mark) {
    FileTypeCode code = 0;
    switch (mark) {
    case ':':
        code = ftIntelIntellex;
        break;
    case 'S':
    case 's':
        code = ftMotorolaEXORciser;
        break;
    case '%':
        code = ftExtendedTektronix;
        break;
    case '/':
        code = ftTektronix;
        break;
    default:
        return nullptr;
    }
    return FindFileFormat(code)->Detect;
}

// Text as people's editors write it: no byte of the control range other than the line and
// page ends, the tab and the DOS end-of-file mark.
bool LooksLikeText(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' &&
             byte != '\v' && byte != 0x1A) ||
            byte == 0x7F)
            return false;
    }
    return true;
}

bool IsElf(std::string_view bytes) {
    return bytes.starts_with("\x7F"
                             "ELF");
}

// The whole-text reader of the family whose first record starts the text: the code of a text
// it accepts, or 0 (the text is then detected line by line).
FileTypeCode DetectWholeText(std::string_view text, bool ignoreChecksums,
                             codecs::TTextImage* image) {
    if (text.starts_with(':'))
        return codecs::DetectIntelText(text, ignoreChecksums, image);
    if (text.starts_with('S'))
        return codecs::DetectMotorolaText(text, ignoreChecksums, image);
    if (text.starts_with('%'))
        return codecs::DetectExtendedTektronixText(text, ignoreChecksums, image);
    if (text.starts_with('/'))
        return codecs::DetectTektronixText(text, ignoreChecksums, image);
    if (!text.empty() && HexDigit(text[0]) >= 0)
        return codecs::DetectAtmelGenericText(text, image);
    return 0;
}

// The data of a text DetectWholeText accepted, into a cleared buffer; LoadFailed as LoadLines.
int LoadWholeText(const codecs::TTextImage& image, THexList& buffer) {
    buffer.Clear();
    try {
        codecs::StoreTextImage(image, buffer);
    } catch (const EISPException&) {
        return LoadFailed;
    }
    return LoadOK;
}

// The records of lines detected as code, into a cleared buffer.
int ReadDetected(std::span<const std::string_view> lines, FileTypeCode code, THexList& buffer) {
    const TFileFormat* format = FindFileFormat(code);
    if (format == nullptr || format->Read == nullptr)
        return LoadOK;
    try {
        format->Read(lines, code, buffer);
    } catch (const EISPException&) {
        return LoadFailed;
    }
    return LoadOK;
}

} // namespace

namespace codecs {

void StoreByte(THexList& buffer, std::uint64_t address, std::uint8_t value) {
    if (address > 0xFFFFFFFFu) {
        std::string text;
        AppendHex(text, address, 16);
        throw EISPException("Set Value of Address: " + text + " out of range");
    }
    buffer.SetValue(static_cast<std::uint32_t>(address), value);
}

void THexStore::AnyBytes(std::uint64_t address, std::string_view text, std::size_t pos,
                         std::size_t count) {
    if (address <= values_.size() && count <= values_.size() - address) {
        std::uint8_t* out = values_.data() + address;
        const char* digits = text.data() + pos;
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 4 <= count; i += 4) {
                std::uint32_t four = DecodeEightDigits(LoadEight(digits + 2 * i));
                std::memcpy(out + i, &four, sizeof four);
            }
        }
        for (; i < count; ++i)
            out[i] = static_cast<std::uint8_t>((hexdetail::DigitValue(digits[2 * i]) << 4) |
                                               hexdetail::DigitValue(digits[2 * i + 1]));
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        StoreByte(buffer_, address + i, HexByteAt(text, pos + 2 * i));
}

namespace {

// A run that leaves the buffer: the bytes before the first one outside it are stored, in the
// line reader's order; that one raises.
[[gnu::noinline]] void StoreRunOutside(THexList& buffer, const TTextImage::TRun& run,
                                       const std::uint8_t* from, bool highByteFirst) {
    for (std::uint32_t i = 0; i < run.Count; i += highByteFirst ? 2 : 1) {
        if (highByteFirst) {
            StoreByte(buffer, run.Address + i + 1, from[i + 1]);
            StoreByte(buffer, run.Address + i, from[i]);
        } else {
            StoreByte(buffer, run.Address + i, from[i]);
        }
    }
}

} // namespace

void StoreTextImage(const TTextImage& image, THexList& buffer) {
    const std::span<std::uint8_t> values = buffer.Values();
    const std::uint8_t* bytes = image.Bytes.get();
    for (const TTextImage::TRun& run : image.Runs) {
        const std::uint8_t* from = bytes + run.First;
        if (run.Address > values.size() || run.Count > values.size() - run.Address) {
            StoreRunOutside(buffer, run, from, image.HighByteFirst);
            continue;
        }
        std::uint8_t* to = values.data() + run.Address;
        if (run.Count == 16)
            std::memcpy(to, from, 16);
        else
            CopyBytes(to, from, run.Count);
    }
}

} // namespace codecs

std::vector<std::string_view> TFileLoader::RecordLines(std::string_view text) {
    if (IsElf(text))
        return {};
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom))
        text.remove_prefix(bom.size());
    while (text.ends_with('\x1A'))
        text.remove_suffix(1);
    std::vector<std::string_view> lines = SplitLines(text);
    for (std::string_view& line : lines) {
        const std::size_t last = line.find_last_not_of(" \t");
        line = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
    }
    return lines;
}

TFileText::TFileText() = default;
TFileText::~TFileText() = default;
TFileText::TFileText(TFileText&&) noexcept = default;
TFileText& TFileText::operator=(TFileText&&) noexcept = default;

std::span<const std::string_view> TFileText::Lines() const {
    if (!split_) {
        lines_ = TFileLoader::RecordLines(Text());
        split_ = true;
    }
    return lines_;
}

std::optional<TFileText> TFileLoader::ReadFileText(const std::string& path, std::string* reason) {
    TFileText file;
    std::string why;
    if (!ReadFileBytes(path, file.bytes_, file.size_, why)) {
        if (reason)
            *reason = why;
        return std::nullopt;
    }
    return file;
}

TDetection TFileLoader::Detect(const TFileText& file, const TLoadOptions& options) {
    TDetection result;
    result.Code = DetectCode(file, options.IgnoreChecksums, true);
    if (result.Code > 0 || !LooksLikeText(file.Text()))
        return result;
    std::span<const std::string_view> lines = file.Lines();
    auto first = std::find_if(lines.begin(), lines.end(),
                              [](std::string_view line) { return !line.empty(); });
    if (first == lines.end())
        return result;
    TFormatDetector detector = DetectorForMark((*first)[0]);
    if (detector == nullptr)
        return result;
    TBadRecord bad;
    detector(lines, options.IgnoreChecksums, bad);
    result.BadRecords = true;
    if (bad.Line == TBadRecord::NoBadLine) {
        result.Reason = "no data record";
    } else {
        result.Line = bad.Line + 1;
        result.Reason = std::string(bad.Reason);
    }
    return result;
}

FileTypeCode TFileLoader::DetectCode(const TFileText& file, bool ignoreChecksums, bool keepImage) {
    if (IsElf(file.Text()))
        return ftElf;
    // The usual Intel HEX or S-record file is taken whole, without splitting it into lines.
    std::unique_ptr<codecs::TTextImage> image;
    if (keepImage)
        image = std::make_unique<codecs::TTextImage>();
    if (FileTypeCode code = DetectWholeText(file.Text(), ignoreChecksums, image.get())) {
        if (image) {
            file.wholeCode_ = code;
            file.wholeImage_ = std::move(image);
        }
        return code;
    }
    return DetectFileType(file.Lines(), ignoreChecksums);
}

bool TFileLoader::IsBinaryFileName(std::string_view path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    return extension.size() == 4 && extension[0] == '.' && (extension[1] | 0x20) == 'b' &&
           (extension[2] | 0x20) == 'i' && (extension[3] | 0x20) == 'n';
}

std::uint64_t TFileLoader::LargestFileFor(std::uint32_t size) {
    // The widest record of one byte is an Extended Tektronix one with eight address digits
    // (19 characters with its CR LF); twice that leaves room for trailing blanks, and a
    // mebibyte more for headers, symbol records and blank lines.
    return std::uint64_t{size} * 40 + 0x100000;
}

FileTypeCode TFileLoader::DetectFileType(const std::string& path) {
    std::optional<TFileText> file = ReadFileText(path);
    if (!file)
        return ftFileNotFound;
    // Only the code is asked for: the records are not decoded, and a damaged file's first
    // bad line is not looked for.
    return DetectCode(*file, false, false);
}

FileTypeCode TFileLoader::DetectFileType(std::span<const std::string> lines) {
    std::vector<std::string_view> views(lines.begin(), lines.end());
    return DetectFileType(views);
}

FileTypeCode TFileLoader::DetectFileType(std::span<const std::string_view> lines,
                                         bool ignoreChecksums) {
    if (lines.empty())
        return ftEmptyOrBinary;
    TFormatDetector tried = nullptr;
    for (const TFileFormat& format : FileFormats()) {
        if (format.Detect == nullptr || format.Detect == tried)
            continue;
        tried = format.Detect;
        TBadRecord bad;
        if (FileTypeCode code = format.Detect(lines, ignoreChecksums, bad); code != 0)
            return code;
    }
    return ftAutoDetect;
}

std::string TFileLoader::FileTypeName(FileTypeCode code) {
    const TFileFormat* format = FindFileFormat(code);
    if (format == nullptr)
        throw EUnknownFileType();
    return std::string(format->Name);
}

int TFileLoader::LoadFile(const std::string& path, THexList& buffer, FileTypeCode) {
    std::optional<TFileText> file = ReadFileText(path);
    if (!file)
        return LoadCannotOpen;
    buffer.FileName = path;
    const TDetection detection = Detect(*file);
    if (detection.BadRecords) {
        buffer.Clear();
        return LoadFailed;
    }
    return LoadDetected(*file, detection.Code, buffer);
}

int TFileLoader::LoadText(std::string_view text, THexList& buffer, const TLoadOptions& options) {
    if (codecs::TTextImage image; DetectWholeText(text, options.IgnoreChecksums, &image))
        return LoadWholeText(image, buffer);
    std::vector<std::string_view> lines = RecordLines(text);
    return LoadLines(lines, DetectFileType(lines, options.IgnoreChecksums), buffer);
}

int TFileLoader::LoadLines(std::span<const std::string_view> lines, FileTypeCode code,
                           THexList& buffer) {
    buffer.Clear();
    return ReadDetected(lines, code, buffer);
}

int TFileLoader::LoadDetected(const TFileText& file, FileTypeCode code, THexList& buffer) {
    if (code > 0 && code == file.wholeCode_)
        return LoadWholeText(*file.wholeImage_, buffer);
    return LoadLines(file.Lines(), code, buffer);
}

int TFileLoader::LoadBinaryFile(const std::string& path, THexList& buffer) {
    // The size decides before anything is read, so a huge file costs nothing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return LoadCannotOpen;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > buffer.Size())
        return LoadFailed;
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
    std::string reason;
    if (!ReadFileBytes(path, bytes, length, reason))
        return LoadCannotOpen;
    int result = LoadBinaryText({bytes.get(), length}, buffer);
    if (result == LoadOK)
        buffer.FileName = path;
    return result;
}

int TFileLoader::LoadBinaryText(std::string_view content, THexList& buffer) {
    if (content.size() > buffer.Size())
        return LoadFailed;
    buffer.Clear();
    auto values = buffer.Values();
    // A file of nothing but hexadecimal digits is bare hexadecimal text, two digits a byte.
    if (AllHexDigits(content)) {
        for (std::size_t k = 0; k < content.size() / 2; ++k)
            values[k] = HexByteAt(content, 2 * k);
    } else {
        CopyBytes(values.data(), content.data(), content.size());
    }
    return LoadOK;
}

std::string TFileLoader::FormatText(const THexList& buffer, FileTypeCode code) {
    const TFileFormat* format = FindFileFormat(code);
    if (format == nullptr || format->Write == nullptr)
        return {};
    return format->Write(buffer);
}

int TFileLoader::SaveFile(TFileStore& store, const std::string& path, const THexList& buffer,
                          FileTypeCode code, std::string* reason) {
    std::string text;
    try {
        text = FormatText(buffer, code);
    } catch (const EFormatRange&) {
        return SaveOutOfRange;
    } catch (const std::exception&) {
        return SaveFailed;
    }
    return WriteFile(store, path, text, reason) ? SaveOK : SaveFailed;
}

int TFileLoader::SaveBinaryFile(TFileStore& store, const std::string& path, THexList& buffer,
                                std::string* reason) {
    auto values = buffer.Values();
    std::string_view bytes(reinterpret_cast<const char*>(values.data()), values.size());
    if (!WriteFile(store, path, bytes, reason))
        return SaveFailed;
    // A pipe or a device written in place is no file to load again.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        buffer.FileName = path;
    return SaveOK;
}

} // namespace zel
