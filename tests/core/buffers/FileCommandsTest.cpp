#include <algorithm>
#include <gtest/gtest.h>

#include "BufferTestUtil.h"
#include "buffers/FileCommands.h"

namespace zel {
namespace {

using testutil::MakeBuffer;

constexpr const char* kIntel = ":020000000C945E\r\n:00000001FF\r\n";
constexpr const char* kIntelTooLarge = ":02F000000C946E\r\n:00000001FF\r\n"; // at 0xF000

class FileCommands : public ::testing::Test {
protected:
    std::string Write(const char* name, std::string_view content) {
        std::string path = dir.File(name);
        testutil::WriteFile(path, content);
        return path;
    }

    static bool AllFailed(const THexList& buffer) {
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            if (buffer.GetStatus(a) != TProgStatus(ps_failed))
                return false;
        return true;
    }

    testutil::TScratchDir dir;
    THexList buffer = MakeBuffer(0x100);
};

struct LoadCase {
    const char* name;
    TMemoryKind memory;
    std::string content;
    bool ok;
    const char* message;
    bool showFile;
    bool markedFailed;
    const char* detail = nullptr; // after "!<file>: " when the line has one
};

TEST_F(FileCommands, LoadReportsEachOutcomeWithItsLine) {
    using enum TMemoryKind;
    const LoadCase cases[] = {
        {"FlashText", Flash, kIntel, true, "Flash File Load: File loaded (Intel Intellex 8/MDS)",
         true, false},
        {"EepromText", EEPROM, "S105000055AAFB\r\n", true,
         "EEPROM File Load: loaded (Motorola EXORciser)", true, false},
        {"FlashTextBeyondBuffer", Flash, kIntelTooLarge, false,
         "Flash File Load - Warning: bad data or file larger than device", true, true,
         "a record lies beyond the memory"},
        {"EepromTextBeyondBuffer", EEPROM, kIntelTooLarge, false,
         "EEPROM File Load: Failed bad data or file larger than device", true, true,
         "a record lies beyond the memory"},
        {"Binary", Flash, "\x01\x02\x03", true, "File Load: File loaded (as a Binary file)", true,
         false},
        {"EmptyFileLoadsAsBinary", EEPROM, "", true, "File Load: File loaded (as a Binary file)",
         true, false},
        {"BinaryTooLarge", Flash, std::string(0x101, 'x'), false,
         "File Load - Warning: file larger than device", false, true, "larger than the memory"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        buffer.Clear();
        std::string path = Write("file", c.content);
        TFileCommandResult r = LoadMemoryFile(c.memory, path, buffer);
        EXPECT_EQ(r.Ok, c.ok);
        EXPECT_EQ(r.Message, c.detail ? std::string(c.message) + "!" + path + ": " + c.detail
                                      : std::string(c.message));
        EXPECT_EQ(r.ShowFile, c.showFile);
        EXPECT_EQ(AllFailed(buffer), c.markedFailed);
    }
}

TEST_F(FileCommands, LoadOfAFileThatCannotBeOpenedLeavesTheBuffer) {
    buffer.SetValue(7, 0x77);
    buffer.FileName = "old.hex";
    const std::pair<std::string, const char*> cases[] = {
        {dir.File("missing.hex"), "No such file or directory"},
        {dir.Path().string(), "Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        TFileCommandResult r = LoadMemoryFile(TMemoryKind::Flash, path, buffer);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message, "Flash File Load: File load failed!" + path + ": " + reason);
        EXPECT_FALSE(r.ShowFile);
        EXPECT_EQ(LoadMemoryFile(TMemoryKind::EEPROM, path, buffer).Message,
                  "EEPROM File Load: File load failed!" + path + ": " + reason);
    }
    EXPECT_EQ(buffer.GetValue(7), 0x77);
    EXPECT_EQ(buffer.GetStatus(7), TProgStatus(ps_normal));
    EXPECT_EQ(buffer.FileName, "old.hex");
}

TEST_F(FileCommands, LoadedBytesAndFileNameArrive) {
    std::string path = Write("blink.hex", kIntel);
    ASSERT_TRUE(LoadMemoryFile(TMemoryKind::Flash, path, buffer).Ok);
    EXPECT_EQ(buffer.GetValue(1), 0x94);
    EXPECT_EQ(buffer.FileName, path);
}

TEST_F(FileCommands, ReloadReadsTheBuffersFileAgain) {
    std::string path = Write("blink.hex", kIntel);
    ASSERT_TRUE(LoadMemoryFile(TMemoryKind::Flash, path, buffer).Ok);
    buffer.SetValue(0, 0x00);
    TFileCommandResult r = ReloadMemoryFile(TMemoryKind::Flash, buffer);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Message, "Flash: File Reloaded");
    EXPECT_EQ(buffer.GetValue(0), 0x0C);

    testutil::WriteFile(path, kIntelTooLarge);
    r = ReloadMemoryFile(TMemoryKind::EEPROM, buffer);
    EXPECT_FALSE(r.Ok);
    const std::string detail = "!" + path + ": a record lies beyond the memory";
    EXPECT_EQ(r.Message,
              "EEPROM: File Reloaded - Warning: Bad data or file larger than device " + detail);
    EXPECT_TRUE(AllFailed(buffer));
    EXPECT_EQ(ReloadMemoryFile(TMemoryKind::Flash, buffer).Message,
              "Flash: File Reloaded - Warning: Bad data or file larger than device " + detail);
}

TEST_F(FileCommands, ReloadOfABinaryFile) {
    std::string path = Write("image.bin", "\x01\x02");
    buffer.FileName = path;
    TFileCommandResult r = ReloadMemoryFile(TMemoryKind::Flash, buffer);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Message, "File Load: File loaded (as a Binary file)");
    EXPECT_TRUE(r.ShowFile);
    EXPECT_EQ(buffer.GetValue(1), 0x02);
}

// A binary file grown past the buffer ends the reload as failed; the buffer keeps its bytes
// instead of being cleared by a text load that reads nothing and reports success.
TEST_F(FileCommands, ReloadOfABinaryFileLargerThanTheBufferStopsThere) {
    std::string path = Write("image.bin", "\x01\x02");
    buffer.FileName = path;
    ASSERT_TRUE(ReloadMemoryFile(TMemoryKind::Flash, buffer).Ok);
    testutil::WriteFile(path, std::string(0x101, '\x03'));
    TFileCommandResult r = ReloadMemoryFile(TMemoryKind::Flash, buffer);
    EXPECT_FALSE(r.Ok);
    // A .bin larger than the memory is refused before it is read.
    EXPECT_EQ(r.Message,
              "File Load - Warning: file larger than device!" + path + ": 257 bytes, not read");
    EXPECT_EQ(buffer.GetValue(0), 0x01);
    EXPECT_TRUE(AllFailed(buffer));
}

TEST_F(FileCommands, ReloadOfAVanishedFileLeavesTheBuffer) {
    buffer.SetValue(0, 0x12);
    buffer.FileName = dir.File("gone.hex");
    TFileCommandResult r = ReloadMemoryFile(TMemoryKind::EEPROM, buffer);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, "EEPROM File Load: File load failed!" + buffer.FileName +
                             ": No such file or directory");
    EXPECT_EQ(buffer.GetValue(0), 0x12);
}

TEST_F(FileCommands, SaveReportsSuccessOnlyWhenTheFileWasWritten) {
    buffer.SetValue(0, 0x0C);
    buffer.SetValue(1, 0x94);
    std::string path = dir.File("out.hex");
    TFileCommandResult r =
        SaveMemoryFile(PlainFileStore(), TMemoryKind::Flash, path, buffer, ftIntelIntellex);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Message, "Flash: File Saved (" + path + ")");
    EXPECT_EQ(testutil::ReadFile(path), kIntel);
    EXPECT_EQ(
        SaveMemoryFile(PlainFileStore(), TMemoryKind::EEPROM, path, buffer, ftMotorolaEXORciser)
            .Message,
        "EEPROM: Saved (" + path + ")");

    std::string bad = dir.File("no/folder/out.hex");
    r = SaveMemoryFile(PlainFileStore(), TMemoryKind::Flash, bad, buffer, ftIntelIntellex);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, "Flash: File Save failed (" + bad + ")!No such file or directory");
    EXPECT_EQ(SaveMemoryBinaryFile(PlainFileStore(), TMemoryKind::EEPROM, bad, buffer).Message,
              "EEPROM: Save failed (" + bad + ")!No such file or directory");

    THexList big = MakeBuffer(0x20000);
    big.SetValue(0x10000, 1);
    r = SaveMemoryFile(PlainFileStore(), TMemoryKind::Flash, path, big, ftTektronix);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message.substr(0, r.Message.find('!')), "Flash: File Save failed (" + path + ")");
}

TEST_F(FileCommands, SaveDialogEntryElevenIsTheBinaryImage) {
    buffer.SetValue(0, 0x00);
    std::string path = dir.File("out.bin");
    TFileCommandResult r =
        SaveMemoryFile(PlainFileStore(), TMemoryKind::Flash, path, buffer, ftBinary);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(testutil::ReadFile(path).size(), buffer.Size());
    EXPECT_EQ(buffer.FileName, path);
}

std::vector<std::string> SplitFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(filter.substr(start, bar - start));
    parts.push_back(filter.substr(start));
    return parts;
}

TEST(FileCommandTexts, DialogsAndMessages) {
    TFileDialogRequest flash = LoadDialogRequest(TMemoryKind::Flash);
    EXPECT_TRUE(flash.Title.starts_with("Load Flash ("));
    EXPECT_EQ(flash.DefaultExt, "hex");
    std::vector<std::string> parts = SplitFilter(flash.Filter);
    ASSERT_EQ(parts.size() % 2, 0u);
    // One entry per format, each showing its patterns; every load detects, so the first entry
    // lists them all and the last lists every file.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"All program files",
         "*.hex;*.ihx;*.s19;*.s28;*.s37;*.srec;*.s;*.mot;*.tek;*.gen;*.bin;*.elf"},
        {"Intel HEX", "*.hex;*.ihx"},
        {"Motorola S-record", "*.s19;*.s28;*.s37;*.srec;*.s;*.mot"},
        {"Tektronix and Extended Tektronix", "*.tek"},
        {"Atmel Generic", "*.gen"},
        {"Binary image", "*.bin"},
        {"ELF executable (avr-gcc)", "*.elf"},
        {"All files", "*"}};
    ASSERT_EQ(parts.size(), 2 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::string shown = expected[i].second;
        std::replace(shown.begin(), shown.end(), ';', ' ');
        EXPECT_EQ(parts[2 * i], expected[i].first + " (" + shown + ")");
        EXPECT_EQ(parts[2 * i + 1], expected[i].second);
    }
    TFileDialogRequest eeprom = LoadDialogRequest(TMemoryKind::EEPROM);
    EXPECT_TRUE(eeprom.Title.starts_with("Load EEPROM ("));
    EXPECT_EQ(eeprom.DefaultExt, "eep");
    EXPECT_EQ(SplitFilter(eeprom.Filter)[3], "*.eep;*.hex;*.ihx");
    EXPECT_EQ(SaveStartMessage(TMemoryKind::Flash), "Flash: Saving File");
    EXPECT_EQ(SaveCancelledMessage(TMemoryKind::EEPROM), "EEPROM: Save Cancelled");
    EXPECT_EQ(ReloadStartMessage(TMemoryKind::Flash), "Reloading: Flash Intel Hex File");
    EXPECT_EQ(ReloadStartMessage(TMemoryKind::EEPROM), "EEPROM: Loading Intel Hex File");
    EXPECT_EQ(CaptionPrefix(TMemoryKind::EEPROM), "EEPROM: ");
}

// The 1-based position of a save dialog entry is the code its writer is chosen by; each entry
// names its format and the extension files of it get.
TEST(FileCommandTexts, SaveDialogPositionsAreTheFormatCodes) {
    TFileDialogRequest save = SaveDialogRequest(TMemoryKind::EEPROM);
    EXPECT_TRUE(save.Title.starts_with("Save EEPROM as Intel HEX"));
    EXPECT_EQ(save.DefaultExt, "hex");
    EXPECT_EQ(save.FilterIndex, 1);
    std::vector<std::string> parts = SplitFilter(save.Filter);
    ASSERT_EQ(parts.size(), 22u);
    const char* const extension[] = {"hex", "hex", "hex", "s19", "s28", "s37",
                                     "tek", "tek", "gen", "gen", "bin"};
    for (FileTypeCode code = 1; code <= 11; ++code) {
        const std::string& name = parts[2 * (code - 1)];
        const std::string& patterns = parts[2 * (code - 1) + 1];
        EXPECT_TRUE(name.starts_with(TFileLoader::FileTypeName(code) + " (*.")) << name;
        EXPECT_EQ(DefaultExtension(patterns), extension[code - 1]) << name;
    }
    TFileDialogRequest binary = BinarySaveDialogRequest(TMemoryKind::Flash);
    EXPECT_EQ(binary.FilterIndex, ftBinary);
    EXPECT_EQ(binary.DefaultExt, "bin");
    EXPECT_EQ(binary.Title, "Save Flash as a binary image");
    EXPECT_EQ(binary.Filter, save.Filter);
}

TEST(FileCommandTexts, DefaultExtensionIsTheFirstPatterns) {
    const std::pair<const char*, const char*> cases[] = {
        {"*.s19;*.srec", "s19"}, {"*.hex", "hex"}, {"*", ""}, {"*.*", ""}, {"", ""},
        {"name.hex", ""}};
    for (const auto& [patterns, ext] : cases)
        EXPECT_EQ(DefaultExtension(patterns), ext) << patterns;
}

} // namespace
} // namespace zel
