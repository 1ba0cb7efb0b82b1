// Load and Reload of Flash and EEPROM through the main window's actions.
#include "core/commands/FileCommandsFixture.h"

#include <optional>

namespace zel::test {
namespace {

using enum TMemoryKind;

// A record gives its byte count, address, type, data and a checksum that brings the sum to zero:
// 02+00+00+00+0C+94 = A2, and 100-A2 = 5E. Whoever edits a data byte here must recompute the last
// byte, or the record is no longer valid.
constexpr const char* Intel = ":020000000C945E\r\n:00000001FF\r\n";          // 0C 94 at 0
// The checksum is the ones' complement of the sum from the count byte on: 05+00+00+55+AA = 104,
// low byte 04, inverted FB.
constexpr const char* Motorola = "S105000055AAFB\r\n";                       // 55 AA at 0
constexpr const char* IntelBeyond = ":02F000000C946E\r\n:00000001FF\r\n";    // at 0xF000
constexpr const char* IntelElsewhere = ":020010001234A8\r\n:00000001FF\r\n"; // 12 34 at 0x10
// It starts with neither ':' nor 'S', so it fits neither record format above and has to be taken
// as a plain image.
constexpr std::string_view NotText = "\x01\x02\x03";

const char* LoadAction(TMemoryKind m) {
    return m == Flash ? "LoadFlash" : "LoadEEPROM";
}
const char* ReloadAction(TMemoryKind m) {
    return m == Flash ? "ReloadFlash" : "ReloadEEPROM";
}
std::string Prefix(TMemoryKind m) {
    return m == Flash ? "Flash: " : "EEPROM: ";
}

// Name serves twice, as the trace label and as the name of the file written, so it must be unique
// among the rows. It carries no extension that could hint at a format.
struct LoadCase {
    const char* Name;
    TMemoryKind Memory;
    // An empty string differs from none: the file then exists with zero bytes, and its load is
    // expected to succeed as a binary image.
    std::optional<std::string> Content; // none: the path names no file
    const char* Line;                   // the status line, without the time of a success
    bool Ok;
    // Independent of Ok. A text record beyond the memory fails the load but still brings in the
    // new file name and caption, while a binary image that is too large leaves both as they were.
    bool ShowFile;                // caption, viewer reset (and the Flash page)
    // False means that not every byte has the failed status, so a partly marked buffer would pass
    // as well.
    bool MarkedFailed;            // every byte shown in the error colour
    const char* Detail = nullptr; // a failure's " - <file>: <detail>"
};

// One byte more than 2048 for Flash and 128 for EEPROM, so the smallest possible excess must
// already be refused. A run of 'x' is no record format, which sends the content down the binary
// path.
std::string TooLarge(TMemoryKind m) {
    return std::string(m == Flash ? 2049 : 129, 'x');
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Rows that stop before Detail leave it null.
const std::vector<LoadCase>& LoadCases() {
    static const std::vector<LoadCase> cases = {
        {"FlashText", Flash, Intel, "Flash File Load: File loaded (Intel Intellex 8/MDS)", true,
         true, false},
        {"EepromText", EEPROM, Motorola, "EEPROM File Load: loaded (Motorola EXORciser)", true,
         true, false},
        {"FlashTextBeyondBuffer", Flash, IntelBeyond,
         "Flash File Load - Warning: bad data or file larger than device", false, true, true,
         "a record lies beyond the memory"},
        {"EepromTextBeyondBuffer", EEPROM, IntelBeyond,
         "EEPROM File Load: Failed bad data or file larger than device", false, true, true,
         "a record lies beyond the memory"},
        {"FlashBinary", Flash, std::string(NotText), "File Load: File loaded (as a Binary file)",
         true, true, false},
        {"EepromEmptyFileIsBinary", EEPROM, std::string(),
         "File Load: File loaded (as a Binary file)", true, true, false},
        {"FlashBinaryTooLarge", Flash, TooLarge(Flash),
         "File Load - Warning: file larger than device", false, false, true,
         "larger than the memory"},
        {"EepromBinaryTooLarge", EEPROM, TooLarge(EEPROM),
         "File Load - Warning: file larger than device", false, false, true,
         "larger than the memory"},
        {"FlashMissingFile", Flash, std::nullopt, "Flash File Load: File load failed", false, false,
         false, "No such file or directory"},
        {"EepromMissingFile", EEPROM, std::nullopt, "EEPROM File Load: File load failed", false,
         false, false, "No such file or directory"},
    };
    return cases;
}

TEST_F(FileCommandsTest, LoadEndsWithItsLineCaptionPageAndViewer) {
    // Paths short enough to stay whole in the caption.
    MeasureWith([](std::string_view) { return 0; });
    // The rows share one fixture, so each pass starts by resetting whatever the previous load may
    // have changed.
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.Name);
        THexList& buffer = Buffer(c.Memory);
        buffer.Clear();
        // A marker that no row's file puts at address 5. Finding it afterwards, together with the
        // name old.hex, proves that the load left the buffer alone.
        buffer.SetValue(5, 0x77);
        buffer.FileName = "old.hex";
        main.SetTitleFile("before");
        main.ShowPage("StatusSheet");
        // Any address but 0 would do, since a viewer reset is recognised by the cursor going back
        // to 0.
        Viewer(c.Memory).SetCursor(0x25);
        // The check on the first cursor below must see this load's hourglass and not one left by
        // the row before.
        window.Cursors.clear();
        const std::string path = c.Content ? Write(c.Name, *c.Content) : Path("gone.hex");
        // The dialog's answer has to be queued before the action runs, because a dialog without an
        // answer counts as cancelled.
        Open(path);

        Run(LoadAction(c.Memory));

        // Three shapes: a success adds the time, a failure with a detail adds the path and the
        // reason, any other failure is the bare line. FlashBinaryTooLarge therefore ends in " -
        // <path>: larger than the memory".
        EXPECT_EQ(LastLine(), c.Ok       ? std::string(c.Line) + " - 00:00"
                              : c.Detail ? std::string(c.Line) + " - " + path + ": " + c.Detail
                                         : std::string(c.Line));
        EXPECT_EQ(Failed(), !c.Ok);
        // This is independent of the content check below: after an oversized image the old values
        // are still there, but they are shown as failed.
        EXPECT_EQ(AllStatus(buffer, ps_failed), c.MarkedFailed);
        // The Flash load shows the Flash page before its dialog (the page's own caption,
        // the buffer's file, until a file is read).
        const std::string captionBefore =
            c.Memory == Flash ? "ZEL-ISP - Flash: old.hex" : "ZEL-ISP - before";
        EXPECT_EQ(main.Caption,
                  c.ShowFile ? "ZEL-ISP - " + Prefix(c.Memory) + path : captionBefore);
        EXPECT_EQ(main.Tabs.ActivePage()->Name, c.Memory == Flash ? "FlashTab" : "StatusSheet");
        EXPECT_EQ(Viewer(c.Memory).CursorAddress(), c.ShowFile ? 0u : 0x25u);
        if (!c.ShowFile) {
            // The buffer keeps its content and file name.
            EXPECT_EQ(buffer.GetValue(5), 0x77);
            EXPECT_EQ(buffer.FileName, "old.hex");
        } else {
            // Holds for the failed text loads too: the buffer then already belongs to the new
            // file, although a record did not fit.
            EXPECT_EQ(buffer.FileName, path);
        }
        // The hourglass while the file is read, the normal cursor after.
        ASSERT_FALSE(window.Cursors.empty());
        EXPECT_EQ(window.Cursors.front(), TCursor::crHourGlass);
        EXPECT_EQ(main.Cursor, TCursor::crDefault);
    }
}

// Both loads run before anything is checked, so the Flash checks also show that the EEPROM load
// did not write into the wrong buffer.
TEST_F(FileCommandsTest, LoadedTextLandsInItsBuffer) {
    Open(Write("flash.hex", Intel));
    Run("LoadFlash");
    Open(Write("eeprom.s", Motorola));
    Run("LoadEEPROM");
    EXPECT_EQ(FlashData().GetValue(0), 0x0C);
    EXPECT_EQ(FlashData().GetValue(1), 0x94);
    // The file holds two bytes, so the third must read as erased memory.
    EXPECT_EQ(FlashData().GetValue(2), 0xFF);
    EXPECT_EQ(EepromData().GetValue(0), 0x55);
    EXPECT_EQ(EepromData().GetValue(1), 0xAA);
    EXPECT_EQ(FlashData().FileName, Path("flash.hex"));
    EXPECT_EQ(EepromData().FileName, Path("eeprom.s"));
}

// A folder has a valid path but cannot be read as a file. Unlike an oversized image, this failure
// must leave the byte status normal as well as the values.
TEST_F(FileCommandsTest, LoadFromAFolderFailsAndLeavesTheBuffer) {
    FlashData().SetValue(0, 0x42);
    Open(folder.string());
    Run("LoadFlash");
    EXPECT_EQ(LastLine(),
              "Flash File Load: File load failed - " + folder.string() + ": Is a directory");
    EXPECT_TRUE(Failed());
    EXPECT_EQ(FlashData().GetValue(0), 0x42);
    EXPECT_TRUE(AllStatus(FlashData(), ps_normal));
}

TEST_F(FileCommandsTest, LoadDialogsCarryTheirTitleAndFilterAndCancelEndsSilently) {
    FlashData().SetValue(0, 0x42);
    FlashData().FileName = Path("last.hex");
    main.ShowPage("StatusSheet");
    main.SetTitleFile("before");
    // EEPROM has to come first: LoadFlash switches the page even when it is cancelled, and the
    // StatusSheet check would then fail.
    Run("LoadEEPROM"); // no answer scripted: cancelled
    EXPECT_EQ(main.Tabs.ActivePage()->Name, "StatusSheet");
    EXPECT_EQ(main.Caption, "ZEL-ISP - before");
    Run("LoadFlash");
    EXPECT_EQ(main.Tabs.ActivePage()->Name, "FlashTab"); // the viewer is shown first

    // The size is asserted because the two references below would be invalid if a dialog had not
    // been opened. The order follows the two runs, EEPROM at 0 and Flash at 1.
    ASSERT_EQ(ui.OpenRequests.size(), 2u);
    const TFileDialogRequest& eeprom = ui.OpenRequests[0];
    const TFileDialogRequest& flash = ui.OpenRequests[1];
    EXPECT_EQ(flash.Title, LoadDialogRequest(TMemoryKind::Flash).Title);
    EXPECT_EQ(flash.Filter, LoadDialogRequest(TMemoryKind::Flash).Filter);
    EXPECT_EQ(flash.FileName, Path("last.hex")); // opens on the last file
    EXPECT_EQ(eeprom.Title, LoadDialogRequest(TMemoryKind::EEPROM).Title);
    EXPECT_EQ(eeprom.Filter, LoadDialogRequest(TMemoryKind::EEPROM).Filter);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(main.StatusText, "");
    EXPECT_EQ(FlashData().GetValue(0), 0x42);
    EXPECT_EQ(FlashData().FileName, Path("last.hex"));
    EXPECT_TRUE(window.Cursors.empty());
}

TEST_F(FileCommandsTest, LoadChoosesTheFormatWhateverFilterEntryWasPicked) {
    // (A file named .bin is always an image; the entry alone decides nothing.)
    ui.OpenAnswers.push_back(TFileDialogResult{Write("data.img", Intel), 3}); // "Binary"
    // The content decides here: the picked entry says binary, yet the records are recognised and
    // decoded as text.
    Run("LoadFlash");
    EXPECT_EQ(LastLine(), "Flash File Load: File loaded (Intel Intellex 8/MDS) - 00:00");
}

TEST_F(FileCommandsTest, CaptionPathIsShortenedInItsMiddleToFitTheRoom) {
    // Default measure: a fixed pitch of 7 pixels, so 260 pixels hold 37 characters.
    const auto dir = folder / "aaaaaaaaaaaa" / "bbbbbbbbbbbbbbbb";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "fw.hex").string();
    // Write takes a name below the test folder, so the absolute path is turned back into a
    // relative one first.
    Write(std::filesystem::relative(path, folder).string(), Intel);
    // A precondition of the test: if the path fitted the room, nothing would be shortened and the
    // expected caption would be wrong.
    ASSERT_GT(FixedPitchTextWidth(path), CaptionPathWidth);
    Open(path);
    Run("LoadFlash");
    // This text has 28 characters, 196 pixels at 7 each. Keeping the folder of a's as well would
    // make 41 characters or 287 pixels, more than the 260 available.
    EXPECT_EQ(main.Caption, "ZEL-ISP - Flash: /.../bbbbbbbbbbbbbbbb/fw.hex");
    EXPECT_EQ(main.TitleFile, "Flash: /.../bbbbbbbbbbbbbbbb/fw.hex");

    // The window's own measure decides: with a wide one the whole path fits.
    int measured = 0;
    MeasureWith([&](std::string_view) {
        ++measured;
        return 1;
    });
    Open(path);
    Run("LoadEEPROM");
    // Shows that the window's measure was really asked; a caption with the whole path alone would
    // not prove that.
    EXPECT_GT(measured, 0);
    EXPECT_EQ(main.Caption, "ZEL-ISP - EEPROM: " + path);
}

TEST_F(FileCommandsTest, FixedPitchWidthCountsCharactersNotBytes) {
    EXPECT_EQ(FixedPitchTextWidth(""), 0);
    EXPECT_EQ(FixedPitchTextWidth("abc"), 3 * FixedPitchCharWidth);
    // Seven characters in ten bytes: the u with dots takes two bytes and the euro sign three.
    // Counting bytes would give 10 widths and shorten such paths too early.
    EXPECT_EQ(FixedPitchTextWidth("/m\xC3\xBCll/\xE2\x82\xAC"), 7 * FixedPitchCharWidth);
}

struct ReloadCase {
    const char* Name;
    TMemoryKind Memory;
    std::optional<std::string> Content; // what the file holds now; none: it was removed
    const char* Line;
    bool Ok;
    bool Caption; // caption set to the file (binary reload)
    bool MarkedFailed;
    // Tells the outcomes apart: 0x12 comes from the new text, 0x07 from the new image, 0xFF means
    // cleared with nothing loaded there, and 0x99 means the edit made after loading survived.
    std::uint8_t At0x10;          // the byte at 0x10 afterwards
    const char* Detail = nullptr; // a failure's " - <file>: <detail>"
};

TEST_F(FileCommandsTest, ReloadReadsTheFileAgainWithItsLines) {
    MeasureWith([](std::string_view) { return 0; });
    const ReloadCase cases[] = {
        {"FlashText", Flash, IntelElsewhere, "Flash: File Reloaded", true, false, false, 0x12},
        {"EepromText", EEPROM, IntelElsewhere, "EEPROM: File Reloaded", true, false, false, 0x12},
        {"FlashBeyond", Flash, IntelBeyond,
         "Flash: File Reloaded - Warning: Bad data or file larger than device ", false, false, true,
         0xFF, "a record lies beyond the memory"},
        {"EepromBeyond", EEPROM, IntelBeyond,
         "EEPROM: File Reloaded - Warning: Bad data or file larger than device ", false, false,
         true, 0xFF, "a record lies beyond the memory"},
        {"FlashNowBinary", Flash, std::string(0x11, '\x07'),
         "File Load: File loaded (as a Binary file)", true, true, false, 0x07},
        {"EepromNowBinary", EEPROM, std::string(0x11, '\x07'),
         "File Load: File loaded (as a Binary file)", true, true, false, 0x07},
        {"FlashBinaryTooLarge", Flash, TooLarge(Flash),
         "File Load - Warning: file larger than device", false, false, true, 0x99,
         "larger than the memory"},
        {"EepromBinaryTooLarge", EEPROM, TooLarge(EEPROM),
         "File Load - Warning: file larger than device", false, false, true, 0x99,
         "larger than the memory"},
        {"FlashRemoved", Flash, std::nullopt, "Flash File Load: File load failed", false, false,
         false, 0x99, "No such file or directory"},
        {"EepromRemoved", EEPROM, std::nullopt, "EEPROM File Load: File load failed", false, false,
         false, 0x99, "No such file or directory"},
    };
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        THexList& buffer = Buffer(c.Memory);
        // Each row first loads the same good text file under its own name, so the reload starts
        // from a known file and only the later change to it matters.
        const std::string path = Write(c.Name, Intel);
        Open(path);
        Run(LoadAction(c.Memory));
        // The loaded file leaves 0x10 untouched, so 0x99 can come from nowhere but this edit.
        buffer.SetValue(0x10, 0x99); // edited after loading
        main.SetTitleFile("before");
        main.ShowPage("StatusSheet");
        Viewer(c.Memory).SetCursor(0x25);
        if (c.Content)
            Write(c.Name, *c.Content);
        else
            std::filesystem::remove(path);
        // Taken after the first load, so the two lines counted below, the announcement and the
        // result, belong to the reload alone.
        const std::size_t before = Log().size();

        Run(ReloadAction(c.Memory));

        ASSERT_EQ(Log().size(), before + 2);
        // The announcement names an Intel hex file in every row, also where the file now holds an
        // image or is gone, since it is written before the outcome is known.
        EXPECT_EQ(Log()[before], c.Memory == Flash ? "Reloading: Flash Intel Hex File"
                                                   : "EEPROM: Loading Intel Hex File");
        EXPECT_EQ(LastLine(), c.Ok       ? std::string(c.Line) + " - 00:00"
                              : c.Detail ? std::string(c.Line) + " - " + path + ": " + c.Detail
                                         : std::string(c.Line));
        EXPECT_EQ(Failed(), !c.Ok);
        EXPECT_EQ(buffer.GetValue(0x10), c.At0x10);
        EXPECT_EQ(AllStatus(buffer, ps_failed), c.MarkedFailed);
        // A text reload leaves the caption alone, even a good one; a binary reload sets it as a
        // load does.
        EXPECT_EQ(main.Caption, c.Caption ? "ZEL-ISP - " + Prefix(c.Memory) + path
                                          : std::string("ZEL-ISP - before"));
        const bool flashPage = c.Caption && c.Memory == Flash;
        EXPECT_EQ(main.Tabs.ActivePage()->Name, flashPage ? "FlashTab" : "StatusSheet");
        EXPECT_EQ(Viewer(c.Memory).CursorAddress(), 0u); // reset in every case
        EXPECT_FALSE(main.Busy);
    }
}

TEST_F(FileCommandsTest, ViewerlessWindowIsStillToldTheBuffersChanged) {
    // With no viewer attached, the window's repaint counter is the one sign left that a buffer
    // change was announced.
    DetachViewers();
    const int before = window.ViewerRepaints;
    Open(Write("f.hex", Intel));
    Run("LoadFlash");
    EXPECT_GT(window.ViewerRepaints, before);
    // A fresh count is needed, because the repaints of the load would otherwise satisfy the check
    // on the reload.
    const int afterLoad = window.ViewerRepaints;
    Run("ReloadFlash");
    EXPECT_GT(window.ViewerRepaints, afterLoad);
    EXPECT_EQ(LastLine(), "Flash: File Reloaded - 00:00");
}

} // namespace
} // namespace zel::test
