#include "buffers/FileLoader.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "buffers/FileFormats.h"
#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"

namespace zel {

namespace {

// The whole file, or nothing when the path names no regular file that can be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0)
        return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::string content(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !in.read(content.data(), size))
        return std::nullopt;
    return content;
}

bool WriteWholeFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    return !out.fail();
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

} // namespace codecs

FileTypeCode TFileLoader::DetectFileType(const std::string& path) {
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content)
        return ftFileNotFound;
    std::vector<std::string_view> lines = SplitLines(*content);
    return DetectFileType(lines);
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
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content)
        return LoadCannotOpen;
    buffer.FileName = path;
    return LoadText(*content, buffer);
}

int TFileLoader::LoadText(std::string_view text, THexList& buffer) {
    buffer.Clear();
    std::vector<std::string_view> lines = SplitLines(text);
    FileTypeCode code = DetectFileType(lines);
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

int TFileLoader::LoadBinaryFile(const std::string& path, THexList& buffer) {
    // The size decides before anything is read, so a huge file costs nothing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return LoadCannotOpen;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > buffer.Size())
        return LoadFailed;
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content)
        return LoadCannotOpen;
    if (content->size() > buffer.Size())
        return LoadFailed;
    buffer.FileName = path;
    buffer.Clear();
    auto values = buffer.Values();
    // A file of nothing but hexadecimal digits is bare hexadecimal text, two digits a byte.
    if (AllHexDigits(*content)) {
        for (std::size_t k = 0; k < content->size() / 2; ++k)
            values[k] = HexByteAt(*content, 2 * k);
    } else {
        for (std::size_t k = 0; k < content->size(); ++k)
            values[k] = static_cast<std::uint8_t>((*content)[k]);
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
