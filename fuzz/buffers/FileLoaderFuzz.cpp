// Arbitrary bytes through detection and loading. Whatever loads must also write back in its
// own family and read back to the same bytes; a mismatch aborts.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "buffers/FileFormats.h"
#include "buffers/FileLoader.h"
#include "buffers/TextLines.h"

namespace {

constexpr std::uint32_t kSizes[] = {0, 1, 16, 1000, 4096, 0x10000};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zel;
    if (size == 0)
        return 0;
    // The first byte picks the buffer size; the rest is the file.
    std::uint32_t bufferSize = kSizes[data[0] % std::size(kSizes)];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string_view> lines = SplitLines(text);
    FileTypeCode relaxed = TFileLoader::DetectFileType(lines, true);
    FileTypeCode strict = TFileLoader::DetectFileType(lines, false);
    // Comparing checksums can only reject more files, never pick another family.
    if (strict > 0 && FindFileFormat(strict)->Detect != FindFileFormat(relaxed)->Detect)
        std::abort();

    THexList buffer;
    buffer.SetSize(bufferSize);
    if (TFileLoader::LoadText(text, buffer) != LoadOK || relaxed <= 0)
        return 0;

    const TFileFormat* format = FindFileFormat(relaxed);
    std::string written;
    try {
        written = TFileLoader::FormatText(buffer, relaxed);
    } catch (const EFormatRange&) {
        return 0; // data beyond the format's addresses is refused, not written wrong
    }
    THexList back;
    back.SetSize(bufferSize);
    if (TFileLoader::LoadText(written, back) != LoadOK)
        std::abort();
    FileTypeCode again = TFileLoader::DetectFileType(SplitLines(written), true);
    if (buffer.UsedLength() > 0 && FindFileFormat(again)->Detect != format->Detect)
        std::abort();
    auto a = buffer.Values();
    auto b = back.Values();
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end()))
        std::abort();
    return 0;
}
