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
    EXPECT_EQ(flash.Title, "Load Flash");
    EXPECT_EQ(flash.Filter,
              "Auto-detect (*.*)|*.*|Hex (*.hex)|*.hex|Binary (*.bin)|*.bin|Motorola (*.s)|*.s|"
              "ELF (*.elf)|*.elf");
    TFileDialogRequest eeprom = LoadDialogRequest(TMemoryKind::EEPROM);
    EXPECT_EQ(eeprom.Title, "Load EEPROM");
    EXPECT_EQ(eeprom.Filter, "Auto-detect (*.*)|*.*|Hex (*.hex)|*.hex|Binary (*.bin)|*.bin|"
                             "Motorola (*.s)|*.s|EEPROM File (*.eep)|*.eep|ELF (*.elf)|*.elf");
    EXPECT_EQ(SaveStartMessage(TMemoryKind::Flash), "Flash: Saving File");
    EXPECT_EQ(SaveCancelledMessage(TMemoryKind::EEPROM), "EEPROM: Save Cancelled");
    EXPECT_EQ(ReloadStartMessage(TMemoryKind::Flash), "Reloading: Flash Intel Hex File");
    EXPECT_EQ(ReloadStartMessage(TMemoryKind::EEPROM), "EEPROM: Loading Intel Hex File");
    EXPECT_EQ(CaptionPrefix(TMemoryKind::EEPROM), "EEPROM: ");
}

// The 1-based position of a save dialog entry is the code its writer is chosen by.
TEST(FileCommandTexts, SaveDialogPositionsAreTheFormatCodes) {
    TFileDialogRequest save = SaveDialogRequest();
    EXPECT_EQ(save.Title, "Select file for Intel Hex file Save");
    std::vector<std::string> parts = SplitFilter(save.Filter);
    ASSERT_EQ(parts.size(), 22u);
    for (FileTypeCode code = 1; code <= 11; ++code) {
        EXPECT_EQ(parts[2 * (code - 1)], TFileLoader::FileTypeName(code));
        EXPECT_EQ(parts[2 * (code - 1) + 1], "*.*");
    }
    EXPECT_EQ(BinarySaveDialogRequest().FilterIndex, ftBinary);
    EXPECT_EQ(BinarySaveDialogRequest().Filter, save.Filter);
}

} // namespace
} // namespace zel
