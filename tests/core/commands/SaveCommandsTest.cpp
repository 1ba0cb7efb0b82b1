// Save, the binary saves, the buffer clears and the update rules of the File commands.
#include "core/commands/FileCommandsFixture.h"

#include "buffers/FileLoader.h"

namespace zel::test {
namespace {

using enum TMemoryKind;

// Puts known bytes at both ends of the buffer and at 0x41, with the cells between left at their
// cleared value, so a save that drops the tail or shifts an address shows in a comparison. The
// buffer must already have a size: the last write goes to Size() - 1, which does not exist in an
// empty buffer.
void FillSample(THexList& buffer) {
    buffer.Clear();
    buffer.SetValue(0, 0x0C);
    buffer.SetValue(1, 0x94);
    buffer.SetValue(0x41, 0x5A);
    buffer.SetValue(buffer.Size() - 1, 0x01);
}

// Copies the cell values into a plain vector, so that one EXPECT_EQ compares both the length and
// the content of two buffers.
std::vector<std::uint8_t> Bytes(const THexList& buffer) {
    auto v = buffer.Values();
    return {v.begin(), v.end()};
}

// The code detection gives for a file written with a format: its family's first code.
FileTypeCode DetectedAs(FileTypeCode written) {
    // Both tests rest on the order of the codes, Intel formats first and Motorola formats after
    // them. The Intel test must come first, since an Intel code would also pass the Motorola
    // comparison below. ftBinary lies beyond both ranges and comes back unchanged.
    if (written <= ftIntelHex32)
        return ftIntelIntellex;
    if (written <= ftMotorola32)
        return ftMotorolaEXORciser;
    return written;
}

// A round trip for both memories: the sample is saved under a dialog entry, the log is checked,
// and the file is loaded into a second buffer that must match the first byte for byte.
TEST_F(FileCommandsTest, SaveDialogEntryIsTheFormatWritten) {
    for (TMemoryKind memory : {TMemoryKind::Flash, TMemoryKind::EEPROM}) {
        THexList& buffer = Buffer(memory);
        FillSample(buffer);
        // The same number serves as the dialog entry and as the format code, so the order of the
        // dialog's filter list and the order of the codes must stay in step.
        for (int entry = ftIntelIntellex; entry <= ftBinary; ++entry) {
            SCOPED_TRACE(testing::Message()
                         << (memory == Flash ? "Flash" : "EEPROM") << " entry " << entry);
            const std::string path = Path("saved-" + std::to_string(entry));
            SaveAs(path, entry);
            // The log keeps growing through the loop, so this run's two lines are found by their
            // distance from here: the start line at index before, the result as the last line.
            const std::size_t before = Log().size();
            Run(memory == Flash ? "SaveFlash" : "SaveEEPROM");

            // An ASSERT rather than an EXPECT, because the next check reads Log()[before] and
            // needs that line to exist.
            ASSERT_EQ(Log().size(), before + 2);
            EXPECT_EQ(Log()[before],
                      memory == Flash ? "Flash: Saving File" : "EEPROM: Saving File");
            // The two memories word their result differently, "File Saved" for Flash and "Saved"
            // for EEPROM. The text after the dash is the elapsed time, zero here.
            EXPECT_EQ(LastLine(), (memory == Flash ? "Flash: File Saved (" : "EEPROM: Saved (") +
                                      path + ") - 00:00");
            EXPECT_FALSE(main.Busy);

            THexList back;
            // The second buffer gets the size of the saved one before loading, so that Bytes
            // compares vectors of equal length.
            back.SetSize(buffer.Size());
            // A raw image has no record marks to recognise, so it is checked by its length and
            // read with the binary loader. The text formats go through detection, which gives the
            // family's first code and not the exact entry written.
            if (entry == ftBinary) {
                EXPECT_EQ(Read(path).size(), buffer.Size());
                ASSERT_EQ(TFileLoader::LoadBinaryFile(path, back), LoadOK);
            } else {
                EXPECT_EQ(TFileLoader::DetectFileType(path), DetectedAs(entry));
                ASSERT_EQ(TFileLoader::LoadFile(path, back), LoadOK);
            }
            EXPECT_EQ(Bytes(back), Bytes(buffer));
        }
    }
    // Flash comes first in the outer loop, so the first request belongs to the plain Flash save.
    // Its filter index is what the dialog proposes, not the entry chosen in the answer.
    const TFileDialogRequest& request = ui.SaveRequests.front();
    EXPECT_EQ(request.Title, SaveDialogRequest(TMemoryKind::Flash).Title);
    EXPECT_EQ(request.FilterIndex, 1);
}

TEST_F(FileCommandsTest, BinarySavesAreOnTheSaveMenuAndStartOnTheBinaryEntry) {
    TMenuItem* flash = main.MainMenu.FindPath({"&File", "&Save", "Flash as &Binary..."});
    TMenuItem* eeprom = main.MainMenu.FindPath({"&File", "&Save", "EEPROM as B&inary..."});
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(eeprom, nullptr);
    FillSample(FlashData());
    FillSample(EepromData());

    const std::string flashPath = Path("flash.bin");
    // The dialog is answered while UserClick runs, so the scripted answer has to be queued before
    // the click.
    ui.SaveAnswers.push_back(TFileDialogResult{flashPath, ftBinary});
    main.UserClick(*flash);
    EXPECT_EQ(ui.SaveRequests.back().FilterIndex, ftBinary);
    EXPECT_EQ(ui.SaveRequests.back().Title, "Save Flash as a binary image");
    EXPECT_EQ(LastLine(), "Flash: File Saved (" + flashPath + ") - 00:00");
    const std::string flashImage = Read(flashPath);
    ASSERT_EQ(flashImage.size(), FlashData().Size());
    // The casts matter where char is signed: 0x94 would read as -108 and fail the comparison.
    EXPECT_EQ(static_cast<std::uint8_t>(flashImage[1]), 0x94);
    // Address 2 was not set by FillSample. The image still holds a byte for it, the 0xFF of a
    // cleared cell, so file offsets equal buffer addresses.
    EXPECT_EQ(static_cast<std::uint8_t>(flashImage[2]), 0xFF);
    // A successful save also makes the chosen path the buffer's file name, the value that the
    // Reload rule depends on.
    EXPECT_EQ(FlashData().FileName, flashPath);

    const std::string eepromPath = Path("eeprom.bin");
    ui.SaveAnswers.push_back(TFileDialogResult{eepromPath, ftBinary});
    main.UserClick(*eeprom);
    EXPECT_EQ(LastLine(), "EEPROM: Saved (" + eepromPath + ") - 00:00");
    EXPECT_EQ(Read(eepromPath).size(), EepromData().Size());

    // The entry the user picks instead is honoured: Intel HEX from the binary command.
    const std::string hexPath = Path("flash.hex");
    ui.SaveAnswers.push_back(TFileDialogResult{hexPath, ftIntelIntellex});
    main.UserClick(*flash);
    EXPECT_EQ(TFileLoader::DetectFileType(hexPath), ftIntelIntellex);
}

// The plain and the binary commands of one memory share their texts. A cancelled dialog still
// writes a start line and a closing line, counts as a failure, and must release Busy, or later
// commands would stay blocked.
TEST_F(FileCommandsTest, CancelledSaveIsAFailureLine) {
    struct Case {
        const char* Action;
        const char* Start;
        const char* Cancelled;
    };
    for (const Case& c :
         {Case{"SaveFlash", "Flash: Saving File", "Flash: Save Cancelled"},
          Case{"SaveEEPROM", "EEPROM: Saving File", "EEPROM: Save Cancelled"},
          Case{"SaveFlashBinary", "Flash: Saving File", "Flash: Save Cancelled"},
          Case{"SaveEEPROMBinary", "EEPROM: Saving File", "EEPROM: Save Cancelled"}}) {
        SCOPED_TRACE(c.Action);
        const std::size_t before = Log().size();
        Run(c.Action); // no answer scripted: cancelled
        ASSERT_EQ(Log().size(), before + 2);
        EXPECT_EQ(Log()[before], c.Start);
        EXPECT_EQ(LastLine(), c.Cancelled);
        EXPECT_TRUE(Failed());
        EXPECT_FALSE(main.Busy);
    }
}

TEST_F(FileCommandsTest, SaveThatCannotWriteIsAFailureLineNotFileSaved) {
    FillSample(FlashData());
    FillSample(EepromData());
    // The folder is not created, so opening the output fails with the system's own error text,
    // which the command appends after the dash.
    const std::string path = Path("no-such-folder/out.hex");
    struct Case {
        const char* Action;
        int Entry;
        // A std::string, unlike the action name, because the expected text is put together from
        // the path at run time.
        std::string Line;
    };
    for (const Case& c :
         {Case{"SaveFlash", ftIntelIntellex, "Flash: File Save failed (" + path + ")"},
          Case{"SaveEEPROM", ftMotorolaEXORciser, "EEPROM: Save failed (" + path + ")"},
          Case{"SaveFlashBinary", ftBinary, "Flash: File Save failed (" + path + ")"},
          Case{"SaveEEPROMBinary", ftBinary, "EEPROM: Save failed (" + path + ")"}}) {
        SCOPED_TRACE(c.Action);
        SaveAs(path, c.Entry);
        Run(c.Action);
        EXPECT_EQ(LastLine(), c.Line + " - No such file or directory");
        EXPECT_TRUE(Failed());
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Dialog entries count from 1, so 0 matches no format. The command falls back to the first one and
// writes a file that detection recognises.
TEST_F(FileCommandsTest, SaveEntryOutsideTheListWritesTheFirstFormat) {
    FillSample(FlashData());
    const std::string path = Path("odd.hex");
    SaveAs(path, 0);
    Run("SaveFlash");
    EXPECT_EQ(LastLine(), "Flash: File Saved (" + path + ") - 00:00");
    EXPECT_EQ(TFileLoader::DetectFileType(path), ftIntelIntellex); // not an empty file
}

TEST_F(FileCommandsTest, ClearFillsTheBufferAndDropsTheViewersEntry) {
    for (TMemoryKind memory : {TMemoryKind::Flash, TMemoryKind::EEPROM}) {
        SCOPED_TRACE(memory == Flash ? "Flash" : "EEPROM");
        THexList& buffer = Buffer(memory);
        THexWindow& viewer = Viewer(memory);
        FillSample(buffer);
        buffer.SetValue(3, 0x55);
        // With the cells marked as failed, the status check at the end can tell whether Clear
        // resets the marks as well as the values.
        buffer.MarkAllFailed();
        // A click on byte 3 opens its cell with the byte's digits: moving away would store
        // them again.
        viewer.MouseDown(HexMargin + viewer.Metrics().AddressHitWidth +
                             3 * viewer.Metrics().ByteWidth + 2,
                         HexMargin + 1);
        ASSERT_EQ(viewer.CursorAddress(), 3u);
        ASSERT_EQ(viewer.EditText(), "55");
        const int repaints = window.ViewerRepaints;

        Run(memory == Flash ? "ClearFlash" : "ClearEEPROM");

        EXPECT_GT(window.ViewerRepaints, repaints);
        EXPECT_FALSE(viewer.Editing());
        // Leaving cell 3 is the moment at which an open entry would be written back. If Clear had
        // kept it, 0x55 would return to address 3 and the loop below would stop there.
        viewer.SetCursor(8);
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            ASSERT_EQ(buffer.GetValue(a), EmptyValue) << a;
        EXPECT_TRUE(AllStatus(buffer, ps_normal));
    }
}

TEST_F(FileCommandsTest, ClearWithoutAViewerClearsTheProjectBuffer) {
    DetachViewers();
    FillSample(FlashData());
    Run("ClearFlash");
    // -1 means that no line holds data. Without a viewer to go through, the command has to reach
    // the project's buffer itself.
    EXPECT_EQ(FlashData().LastUsedLineEnd(), -1);
}

// The Reload commands are left out of both lists because they also need a file name, which is
// tested apart.
constexpr const char* FlashActions[] = {"LoadFlash", "SaveFlash", "SaveFlashBinary", "ClearFlash"};
constexpr const char* EepromActions[] = {"LoadEEPROM", "SaveEEPROM", "SaveEEPROMBinary",
                                         "ClearEEPROM"};

TEST_F(FileCommandsTest, UpdateRulesFollowDeviceFileAndRunningOperation) {
    for (const char* name : FlashActions)
        EXPECT_TRUE(Enabled(name)) << name;
    for (const char* name : EepromActions)
        EXPECT_TRUE(Enabled(name)) << name;
    // Reload needs a file.
    EXPECT_FALSE(Enabled("ReloadFlash"));
    EXPECT_FALSE(Enabled("ReloadEEPROM"));
    // Neither file is written to disk. The rule goes by the stored name alone, so setting it is
    // enough to enable Reload.
    FlashData().FileName = Path("f.hex");
    EepromData().FileName = Path("e.hex");
    EXPECT_TRUE(Enabled("ReloadFlash"));
    EXPECT_TRUE(Enabled("ReloadEEPROM"));

    // A device without EEPROM: no EEPROM command, even with a file name left over.
    SelectDevice(WithoutEeprom());
    for (const char* name : EepromActions)
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_FALSE(Enabled("ReloadEEPROM"));
    for (const char* name : FlashActions)
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_TRUE(Enabled("ReloadFlash"));
    // Running a disabled command has no effect: the dialog is not even asked for.
    Run("LoadEEPROM");
    EXPECT_TRUE(ui.OpenRequests.empty());

    // While an operation runs, and without a programmer, none of them.
    SelectDevice(WithEeprom());
    main.StartOp("Erase: Erasing Device");
    for (const char* name : {"LoadFlash", "ReloadFlash", "SaveFlash", "ClearFlash", "LoadEEPROM",
                             "ReloadEEPROM", "SaveEEPROMBinary", "ClearEEPROM"})
        EXPECT_FALSE(Enabled(name)) << name;
    // The operation is closed before the programmer is taken away, so the second loop shows the
    // missing programmer as a reason by itself.
    main.EndOp("");
    main.CurrentProgrammer.reset();
    for (const char* name : {"LoadFlash", "ReloadFlash", "SaveFlash", "ClearFlash", "LoadEEPROM",
                             "ReloadEEPROM", "SaveEEPROMBinary", "ClearEEPROM"})
        EXPECT_FALSE(Enabled(name)) << name;
}

TEST_F(FileCommandsTest, PopupEntriesRunTheSameCommands) {
    // One record with the bytes 0C 94 at address 0. Its sum 02 + 0C + 94 is A2, and the checksum
    // 5E brings the total to 100, a low byte of zero.
    Open(Write("f.hex", ":020000000C945E\r\n:00000001FF\r\n"));
    TMenuItem* load = main.FlashPopup.Find("FlashPopupLoadFlash");
    ASSERT_NE(load, nullptr);
    main.UserClick(*load);
    EXPECT_EQ(LastLine(), "Flash File Load: File loaded (Intel Intellex 8/MDS) - 00:00");
    // Menu items take over the enabled state of their commands during this update, so it has to
    // run before the item is read.
    main.UpdateActions();
    TMenuItem* clear = main.EEPROMPopup.Find("EEPROMPopupClearEEPROM");
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->IsEnabled());
}

TEST_F(FileCommandsTest, DestroyingTheCommandsTakesThemOut) {
    files.reset();
    for (const char* name : {"LoadFlash", "ReloadFlash", "SaveFlash", "SaveFlashBinary",
                             "ClearFlash", "LoadEEPROM", "SaveEEPROM", "ClearEEPROM"})
        EXPECT_FALSE(Enabled(name)) << name;
    // A usable file is offered, so an empty request list afterwards means that the command did not
    // run, not that it lacked an answer.
    Open(Write("f.hex", ":00000001FF\r\n"));
    Run("LoadFlash");
    EXPECT_TRUE(ui.OpenRequests.empty());
}

} // namespace
} // namespace zel::test

namespace zel::test {
namespace {

// A name with '!', CR and LF stays whole on one log line: the status parser splits neither
// at the name's '!' nor at its line break, and the break is shown escaped.
TEST_F(FileCommandsTest, FileNamesStayWholeOnTheirLogLine) {
    FillSample(FlashData());
    const std::string name = "a!b\r\nVerify Complete\tc.hex";
    const std::string path = Path(name);
    // The expected log form: CR, LF and tab each become a backslash and a letter, while '!' stays
    // as it is.
    const std::string shown = Path("a!b\\r\\nVerify Complete\\tc.hex");
    SaveAs(path, ftIntelIntellex);
    const std::size_t before = Log().size();
    Run("SaveFlash");
    ASSERT_EQ(Log().size(), before + 2) << LastLine();
    EXPECT_EQ(LastLine(), "Flash: File Saved (" + shown + ") - 00:00");
    // The escaping is for display. On disk the file has its raw name, line break included.
    EXPECT_TRUE(std::filesystem::exists(path));

    Open(path);
    Run("LoadFlash");
    EXPECT_EQ(LastLine(), "Flash File Load: File loaded (Intel Intellex 8/MDS) - 00:00");
    // The caption shows the name escaped as well.
    EXPECT_EQ(main.Caption.find_first_of("\r\n\t"), std::string::npos) << main.Caption;
    EXPECT_NE(main.Caption.find("\\t"), std::string::npos) << main.Caption;
    Open(path + "!gone");
    Run("LoadEEPROM");
    EXPECT_EQ(LastLine(),
              "EEPROM File Load: File load failed - " + shown + "!gone: No such file or directory");
    // The status keeps the severity digit and the message but leaves out the reason, and with it
    // the file name.
    EXPECT_EQ(main.StatusText, "2|EEPROM File Load: File load failed");
}

// The File menu's check item, off at start, lets a file with a wrong checksum load.
TEST_F(FileCommandsTest, IgnoreChecksumsItemLetsAWrongChecksumLoad) {
    TMenuItem* item = main.MainMenu.Find("IgnoreChecksums1");
    ASSERT_NE(item, nullptr);
    main.UpdateActions();
    EXPECT_TRUE(item->IsCheckable());
    EXPECT_FALSE(item->IsChecked());
    // The bytes are the same as in a correct record and add up to A2, but 5F makes the total 101,
    // whose low byte is 1 instead of 0.
    const std::string path = Write("old-tool.hex", ":020000000C945F\r\n:00000001FF\r\n");
    Open(path);
    Run("LoadFlash");
    EXPECT_TRUE(Failed());
    EXPECT_EQ(LastLine(), "Flash File Load - Warning: bad data or file larger than device - " +
                              path + ": line 1: wrong checksum");

    main.UserClick(*item);
    EXPECT_TRUE(item->IsChecked());
    Open(path);
    Run("LoadFlash");
    EXPECT_FALSE(Failed());
    // The data byte arrives although its record has the wrong checksum, so the record is taken
    // over and not skipped.
    EXPECT_EQ(FlashData().GetValue(1), 0x94);
    Run("ReloadFlash");
    EXPECT_FALSE(Failed());

    main.UserClick(*item);
    EXPECT_FALSE(item->IsChecked());
    // The item is looked at on each load: the same file that reloaded a moment ago is refused once
    // the check is back on.
    Run("ReloadFlash");
    EXPECT_TRUE(Failed());
}

} // namespace
} // namespace zel::test
