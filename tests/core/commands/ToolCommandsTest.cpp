// The production tools through the window model on the simulated board: serial numbers
// stored and refused, calibration bytes read from the chip and placed, checksums of the
// project's buffers, and the test data of the Support menu.

#include "CommandsFixture.h"

#include "tools/InputBoxForm.h"

namespace zel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ToolCommandsTest : public CommandsTest {
protected:
    TToolCommands& Tools() { return commands->Tools; }
    TSerialNumberForm& Serial() { return Tools().SerialNumberForm; }
    void ClickMenu(const char* name) {
        TMenuItem* item = main->MainMenu.Find(name);
        ASSERT_NE(item, nullptr) << name;
        main->UserClick(*item);
    }
    // The user presses OK on the serial-number form.
    void SerialOk() {
        main->Dispatch([this] { Serial().OKButton.OnClick(); }, "OKButton");
    }
    static Bytes Read(const THexList& buffer, std::uint32_t from, std::uint32_t count) {
        Bytes bytes;
        for (std::uint32_t i = 0; i < count; ++i)
            bytes.push_back(buffer.GetValue(from + i));
        return bytes;
    }
    static std::uint32_t Used(const THexList& buffer) {
        std::uint32_t n = 0;
        for (std::uint8_t v : buffer.Values())
            n += v != 0xFF;
        return n;
    }
    // The calibration form answered with a choice (1-4) and, for custom choices, an address.
    void AnswerCalibration(int kind, std::int32_t address = -1) {
        ui.OnForm<TCalibrationForm>([this, kind, address](TCalibrationForm& form) {
            EXPECT_EQ(&form, &Tools().CalibrationForm);
            form.Choices[static_cast<std::size_t>(kind - 1)].OnClick();
            if (address >= 0)
                form.Location.Edit.SetValue(address);
            form.OKButton.OnClick();
            return form.ModalResult;
        });
    }
    void AnswerInput(std::optional<std::string> text) {
        ui.OnForm<TInputBoxForm>([text](TInputBoxForm& form) {
            if (!text)
                return TModalResult::mrCancel;
            form.Text = *text;
            return TModalResult::mrOk;
        });
    }
    Bytes ChipCalibration() const { return board->Chip().Params().Calibration; }
};

TEST_F(ToolCommandsTest, SerialStoredIntoEepromAndTheFormCloses) {
    StartWith("ATmega8");
    ClickMenu("SerialNumbers1");
    EXPECT_TRUE(Serial().Visible);
    Serial().SetSettings({snEEPROM, sn4Byte, 0x1234ABCD, 0x100});
    const std::size_t from = Lines().size();
    SerialOk();
    EXPECT_EQ(Read(Eeprom(), 0x100, 4), (Bytes{0x12, 0x34, 0xAB, 0xCD}));
    EXPECT_EQ(Used(Flash()), 0u);
    EXPECT_EQ(LinesFrom(from), (std::vector<std::string>{
                                   "Serial Number: Storing",
                                   "Serial Number: 1234ABCD stored in EEPROM at 000100 - 00:00"}));
    EXPECT_FALSE(Serial().Visible);
    // Disabled: OK closes the form and writes nothing.
    ClickMenu("SerialNumbers1");
    Serial().SetSettings({snDisabled, sn2Byte, 0x5555, 0x0});
    SerialOk();
    EXPECT_FALSE(Serial().Visible);
    EXPECT_EQ(Used(Flash()), 0u);
    EXPECT_EQ(Lines().size(), from + 2);
}

TEST_F(ToolCommandsTest, SerialRefusedWholeAndTheFormStaysOpen) {
    StartWith("ATmega8");
    ClickMenu("SerialNumbers1");
    // Too big for its size: a failure line naming both, nothing written.
    Serial().SetSettings({snFlash, sn2Byte, 0x12345, 0x10});
    SerialOk();
    EXPECT_EQ(LastLine(), "Serial Number: 12345 does not fit in 2 Byte, nothing was stored");
    EXPECT_TRUE(main->StatusFailed());
    // A location without room for the whole serial: the box, nothing written.
    Serial().SetSettings({snEEPROM, sn2Byte, 0x42, 511});
    SerialOk();
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text, "Location is not valid! - Please enter another");
    EXPECT_EQ(ui.Messages.back().Type, TMsgDlgType::mtInformation);
    EXPECT_TRUE(Serial().Visible);
    EXPECT_EQ(Used(Flash()) + Used(Eeprom()), 0u);
    // The last byte that fits is fine.
    Serial().SetSettings({snEEPROM, sn2Byte, 0x42, 510});
    SerialOk();
    EXPECT_EQ(Read(Eeprom(), 510, 2), (Bytes{0x00, 0x42}));
}

TEST_F(ToolCommandsTest, IncrementNeverWraps) {
    StartWith("ATmega8");
    Serial().SetSettings({snFlash, sn4Byte, 0x7FFFFFFF, 0x40});
    main->Dispatch([this] { Tools().IncrementSerial(); });
    EXPECT_EQ(Read(Flash(), 0x40, 4), (Bytes{0x80, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Serial().CurrentSerial(), 0x80000000u);
    Serial().SetSettings({snFlash, sn2Byte, 0xFFFF, 0x40});
    main->Dispatch([this] { Tools().IncrementSerial(); });
    EXPECT_TRUE(main->StatusFailed());
    EXPECT_EQ(LastLine(),
              "Serial Number: FFFF is the last 2 Byte serial number, the next one would repeat "
              "serials");
    EXPECT_EQ(Serial().CurrentSerial(), 0xFFFFu);
    EXPECT_EQ(Read(Flash(), 0x40, 2), (Bytes{0x80, 0x00}));
}

TEST_F(ToolCommandsTest, OneCalibrationByteAtTheEndOfFlash) {
    StartWith("ATtiny13");
    ASSERT_TRUE(Enabled("calibrc"));
    AnswerCalibration(ckEndOfFlash);
    Run("calibrc");
    EXPECT_EQ(ui.FormsShown.back(), typeid(TCalibrationForm));
    EXPECT_EQ(Tools().CalibrationForm.InfoLabel.Caption, "The ATtiny13 has 1 Calibration bytes");
    EXPECT_EQ(Flash().GetValue(1023), ChipCalibration().at(0));
    EXPECT_EQ(LastLine(), "Calibration byte(s): Added to selected location - 00:00");
    EXPECT_EQ(Tools().StoredCalibration(), (TCalibrationSettings{ckEndOfFlash, 1023}));
    EXPECT_EQ(main->AppSettings->GetSetting("Calibration", "Located", "").AsString(), "1");

    // Cancel: no line, nothing stored or written.
    Flash().Clear();
    ui.OnForm<TCalibrationForm>([](TCalibrationForm&) { return TModalResult::mrCancel; });
    const std::size_t lines = Lines().size();
    Run("calibrc");
    EXPECT_EQ(Lines().size(), lines);
    EXPECT_EQ(Used(Flash()), 0u);
}

TEST_F(ToolCommandsTest, FourCalibrationBytesEndOnTheAddressAndAreRaised) {
    StartWith("ATmega8");
    const Bytes chip = ChipCalibration();
    ASSERT_EQ(chip.size(), 4u);
    AnswerCalibration(ckCustomEEPROM, 0x10);
    Run("calibrc");
    EXPECT_EQ(Read(Eeprom(), 0x0D, 4), chip);
    AnswerCalibration(ckCustomFlash, 1);
    Run("calibrc");
    EXPECT_EQ(Read(Flash(), 0, 4), chip);
    EXPECT_EQ(Tools().StoredCalibration(), (TCalibrationSettings{ckCustomFlash, 1}));
}

TEST_F(ToolCommandsTest, LoadImmediateFromTheProjectStoreAsAutoProgramStep) {
    StartWith("ATtiny13");
    TCalibrationSettings{ckLoadImmediate, 0x20}.Store(*main->AppSettings);
    main->Dispatch([this] { Tools().CopyCalibrationStep(); });
    const std::uint8_t c = ChipCalibration().at(0);
    EXPECT_EQ(Read(Flash(), 0x20, 2),
              (Bytes{std::uint8_t(c & 0x0F), std::uint8_t(0xE0 | (c >> 4))}));
    EXPECT_TRUE(ui.FormsShown.empty()); // an address is stored: no form
}

TEST_F(ToolCommandsTest, ReadCalShowsTheBytesAndOnlyDevicesWithThemOfferIt) {
    StartWith("ATmega8");
    Run("ReadCal");
    const Bytes chip = ChipCalibration();
    ASSERT_FALSE(ui.Messages.empty());
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "Calibration Bytes are: \r\n0x000=%02X\r\n0x001=%02X\r\n0x002=%02X\r\n0x003=%02X",
                  chip[0], chip[1], chip[2], chip[3]);
    EXPECT_EQ(ui.Messages.back().Text, expected);
    EXPECT_EQ(ui.Messages.back().Caption, "Read Calibration Byte");
    EXPECT_EQ(LastLine().rfind("Calibration Bytes: Read Complete - ", 0), 0u) << LastLine();

    Choose(main->DeviceSelector, "AT90S2313");
    EXPECT_FALSE(Enabled("ReadCal"));
    EXPECT_FALSE(Enabled("calibrc"));
}

TEST_F(ToolCommandsTest, ChecksumsOfTheProjectBuffers) {
    StartWith("ATmega8");
    const char* text = "123456789";
    for (std::uint32_t i = 0; i < 9; ++i)
        Flash().SetValue(i, static_cast<std::uint8_t>(text[i]));
    std::vector<std::string> seen;
    ui.OnForm<TChecksumForm>([&](TChecksumForm& form) {
        EXPECT_EQ(&form, &Tools().ChecksumForm);
        seen.push_back(form.UsedFlashField.Text + " " + form.UsedEEPROMField.Text);
        form.Algorithms.ItemIndex = 2;
        form.Algorithms.OnChange();
        seen.push_back(form.UsedFlashField.Text + " " + form.UsedEEPROMField.Text);
        form.CloseButton.OnClick();
        return form.ModalResult;
    });
    ASSERT_TRUE(Enabled("ViewCheckSum"));
    Run("ViewCheckSum");
    EXPECT_EQ(seen, (std::vector<std::string>{"BB3D 0000", "CBF43926 00000000"}));
}

TEST_F(ToolCommandsTest, RandomDataFillsBothBuffersAndContinues) {
    StartWith("ATmega8");
    Flash().SetStatus(5, ps_verified);
    ASSERT_TRUE(Enabled("RandomData"));
    Run("RandomData");
    EXPECT_EQ(Used(Flash()), 8192u); // never 0xFF
    EXPECT_EQ(Used(Eeprom()), 512u);
    EXPECT_EQ(Flash().GetStatus(5), TProgStatus(ps_verified));
    TRandomBytes fresh;
    EXPECT_EQ(Flash().GetValue(0), fresh.Next()); // the same bytes on every start
    const Bytes first = Read(Flash(), 0, 16);
    Run("RandomData");
    EXPECT_NE(Read(Flash(), 0, 16), first);
}

TEST_F(ToolCommandsTest, PagedTestFileOnlyWithAPageSize) {
    StartWith("ATmega8");
    ASSERT_TRUE(Enabled("PageFile"));
    Run("PageFile");
    EXPECT_EQ(Read(Flash(), 0x3F, 3), (Bytes{0xDE, 0xFF, 0x01}));
    EXPECT_EQ(Flash().GetValue(0x7E), 0xDD);
    Choose(main->DeviceSelector, "AT90S2313");
    EXPECT_FALSE(Enabled("PageFile"));
}

TEST_F(ToolCommandsTest, FillWithXPages) {
    StartWith("ATmega16"); // 128-byte pages
    AnswerInput("2");
    Run("FillWithXPages");
    EXPECT_EQ(ui.FormsShown.back(), typeid(TInputBoxForm));
    EXPECT_EQ(Used(Flash()), 256u);
    EXPECT_NE(Flash().GetValue(0xFF), 0xFF);
    EXPECT_EQ(Flash().GetValue(0x100), 0xFF);
    EXPECT_EQ(Used(Eeprom()), 512u);

    Flash().Clear();
    Eeprom().Clear();
    AnswerInput("twelve");
    Run("FillWithXPages");
    EXPECT_EQ(ui.Messages.back().Text, "Please enter a decimal numer");
    AnswerInput(std::nullopt);
    Run("FillWithXPages");
    EXPECT_EQ(Used(Flash()) + Used(Eeprom()), 0u);

    AnswerInput("0");
    Run("FillWithXPages");
    EXPECT_EQ(Used(Flash()), 0u);
    EXPECT_EQ(Used(Eeprom()), 512u);
    AnswerInput("100000");
    Run("FillWithXPages");
    EXPECT_EQ(Used(Flash()), 16384u);
}

} // namespace
} // namespace zel::test
