#include "buffers/FileLoader.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "buffers/FileFormats.h"
#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"

namespace zel {

namespace {

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// The file's bytes in one read, without filling the buffer first; false when the path names
// no regular file that can be read.
bool ReadWholeFile(const std::string& path, std::unique_ptr<char[]>& bytes, std::size_t& size) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    TFileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    std::uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec)
        return false;
    // One read straight into the buffer: the stream's own buffer would only copy.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    size = static_cast<std::size_t>(length);
    bytes = std::make_unique_for_overwrite<char[]>(size);
    return size == 0 || std::fread(bytes.get(), 1, size, file.get()) == size;
}

bool WriteWholeFile(const std::string& path, std::string_view content) {
    TFileHandle file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    bool written = content.empty() ||
                   std::fwrite(content.data(), 1, content.size(), file.get()) == content.size();
    return std::fclose(file.release()) == 0 && written;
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

void StoreHexBytes(THexList& buffer, std::uint64_t address, std::string_view text, std::size_t pos,
                   std::size_t count) {
    auto values = buffer.Values();
    if (address <= values.size() && count <= values.size() - address) {
        std::uint8_t* out = values.data() + address;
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
        StoreByte(buffer, address + i, HexByteAt(text, pos + 2 * i));
}

} // namespace codecs

std::optional<TFileText> TFileLoader::ReadFileText(const std::string& path) {
    TFileText file;
    if (!ReadWholeFile(path, file.bytes_, file.size_))
        return std::nullopt;
    file.lines_ = SplitLines(file.Text());
    return file;
}

FileTypeCode TFileLoader::DetectFileType(const std::string& path) {
    std::optional<TFileText> file = ReadFileText(path);
    if (!file)
        return ftFileNotFound;
    return DetectFileType(file->Lines());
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
        if (FileTypeCode code = format.Detect(lines, ignoreChecksums); code != 0)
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
    return LoadLines(file->Lines(), DetectFileType(file->Lines()), buffer);
}

int TFileLoader::LoadText(std::string_view text, THexList& buffer) {
    std::vector<std::string_view> lines = SplitLines(text);
    return LoadLines(lines, DetectFileType(lines), buffer);
}

int TFileLoader::LoadLines(std::span<const std::string_view> lines, FileTypeCode code,
                           THexList& buffer) {
    buffer.Clear();
    return ReadDetected(lines, code, buffer);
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
    if (!ReadWholeFile(path, bytes, length))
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
        for (std::size_t k = 0; k < content.size(); ++k)
            values[k] = static_cast<std::uint8_t>(content[k]);
    }
    return LoadOK;
}

std::string TFileLoader::FormatText(const THexList& buffer, FileTypeCode code) {
    const TFileFormat* format = FindFileFormat(code);
    if (format == nullptr || format->Write == nullptr)
        return {};
    return format->Write(buffer);
}

int TFileLoader::SaveFile(const std::string& path, const THexList& buffer, FileTypeCode code) {
    std::string text;
    try {
        text = FormatText(buffer, code);
    } catch (const EFormatRange&) {
        return SaveOutOfRange;
    } catch (const std::exception&) {
        return SaveFailed;
    }
    return WriteWholeFile(path, text) ? SaveOK : SaveFailed;
}

int TFileLoader::SaveBinaryFile(const std::string& path, THexList& buffer) {
    auto values = buffer.Values();
    std::string_view bytes(reinterpret_cast<const char*>(values.data()), values.size());
    if (!WriteWholeFile(path, bytes))
        return SaveFailed;
    buffer.FileName = path;
    return SaveOK;
}

} // namespace zel
