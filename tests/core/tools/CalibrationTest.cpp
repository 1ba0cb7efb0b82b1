// RC calibration: the placements of one and four bytes and of the LDI instruction, the
// refusal before any write, the read-back text and the location form.
#include "tools/Calibration.h"
#include "base/isperrors.h"
#include "buffers/HexList.h"
#include "common/FakeProgrammer.h"
#include "common/ScriptedUIService.h"
#include "programmer/SessionContext.h"
#include "settings/ISPSettings.h"
#include "tools/CalibrationForm.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel::test {

namespace {

using Bytes = std::vector<std::uint8_t>;

class TCalibratedProgrammer : public TFakeProgrammer {
public:
    using TFakeProgrammer::TFakeProgrammer;
    std::uint8_t One = 0xA5;
    std::string Four = "11223344";
    int Reads = 0;
    std::uint8_t ReadCalibrationByte() override {
        ++Reads;
        return One;
    }
    void ReadCalibrationBytes(std::int32_t count, std::string& text) override {
        ++Reads;
        text += Four.substr(0, 2 * static_cast<std::size_t>(count));
    }
};

class CalibrationTest : public ::testing::Test {
protected:
    CalibrationTest() {
        flash.SetSize(8192);
        eeprom.SetSize(512);
    }
    void Copy(bool one, bool four, int kind, std::int64_t address) {
        CopyCalibration(programmer, {one, four}, {kind, address}, flash, eeprom);
    }
    Bytes Read(const THexList& buffer, std::uint32_t from, std::uint32_t count) {
        Bytes bytes;
        for (std::uint32_t i = 0; i < count; ++i)
            bytes.push_back(buffer.GetValue(from + i));
        return bytes;
    }
    bool Untouched() {
        for (const THexList* b : {&flash, &eeprom})
            for (std::uint8_t v : b->Values())
                if (v != 0xFF)
                    return false;
        return true;
    }

    TSessionContext context;
    TCalibratedProgrammer programmer{context};
    THexList flash, eeprom;
};

} // namespace

TEST_F(CalibrationTest, OneByteAtTheEndOfFlash) {
    flash.SetStatus(0x1FFF, ps_verified);
    Copy(true, false, ckEndOfFlash, 0x1FFF);
    EXPECT_EQ(flash.GetValue(0x1FFF), 0xA5);
    EXPECT_EQ(flash.GetStatus(0x1FFF), TProgStatus(ps_verified));
    EXPECT_EQ(flash.GetValue(0x1FFE), 0xFF);
    Copy(true, false, ckCustomEEPROM, 0x20);
    EXPECT_EQ(eeprom.GetValue(0x20), 0xA5);
}

TEST_F(CalibrationTest, FourBytesEndOnTheAddress) {
    Copy(false, true, ckCustomEEPROM, 0x10);
    EXPECT_EQ(Read(eeprom, 0x0C, 6), (Bytes{0xFF, 0x11, 0x22, 0x33, 0x44, 0xFF}));
    // An address below 3 is raised to 3, so the bytes go to 0 ... 3.
    Copy(false, true, ckCustomFlash, 1);
    EXPECT_EQ(Read(flash, 0, 5), (Bytes{0x11, 0x22, 0x33, 0x44, 0xFF}));
}

TEST_F(CalibrationTest, BothReadsRunAndTheSingleByteEndsOnTheAddress) {
    Copy(true, true, ckEndOfEEPROM, 511);
    EXPECT_EQ(Read(eeprom, 508, 4), (Bytes{0x11, 0x22, 0x33, 0xA5}));
    EXPECT_EQ(programmer.Reads, 2);
}

TEST_F(CalibrationTest, LoadImmediateInstruction) {
    programmer.One = 0x9C;
    for (bool four : {false, true}) {
        flash.Clear();
        Copy(!four, four, ckLoadImmediate, 0x20);
        // LDI r16, 0x9C = 0xE90C, little-endian.
        EXPECT_EQ(Read(flash, 0x1F, 4), (Bytes{0xFF, 0x0C, 0xE9, 0xFF})) << four;
    }
    EXPECT_EQ(Read(eeprom, 0x20, 2), (Bytes{0xFF, 0xFF}));
}

TEST_F(CalibrationTest, NothingChosenWritesNothing) {
    Copy(true, true, ckNotChosen, 0x10);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(programmer.Reads, 0);
}

// The whole block is checked before the first byte is written.
TEST_F(CalibrationTest, PlaceOutsideTheBufferWritesNothing) {
    struct Case {
        bool One, Four;
        int Kind;
        std::int64_t Address;
        const char* Says;
    };
    const Case cases[] = {
        {true, false, ckCustomFlash, 0x2000, "address 00002000 is outside the Flash buffer"},
        {true, false, ckEndOfFlash, -1, "address FFFFFFFF is outside the Flash buffer"},
        {false, true, ckCustomEEPROM, 512, "address 00000200 is outside the EEPROM buffer"},
        {true, true, ckCustomEEPROM, 600, "outside the EEPROM buffer"},
        {true, false, ckLoadImmediate, 0x1FFF, "address 00002000 is outside the Flash buffer"},
    };
    for (const Case& c : cases) {
        try {
            Copy(c.One, c.Four, c.Kind, c.Address);
            ADD_FAILURE() << c.Says << ": written";
        } catch (const EISPException& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
        EXPECT_TRUE(Untouched()) << c.Says;
    }
}

TEST_F(CalibrationTest, ReadBackText) {
    EXPECT_EQ(CalibrationBytesText("A5"), "Calibration Bytes are: \r\n0x000=A5");
    EXPECT_EQ(CalibrationBytesText("11223344"),
              "Calibration Bytes are: \r\n0x000=11\r\n0x001=22\r\n0x002=33\r\n0x003=44");
    EXPECT_EQ(CalibrationBytesText(""), "Calibration Bytes are: ");
}

TEST(CalibrationSettings, ProjectStoreSection) {
    TISPSettings settings;
    TCalibrationSettings place;
    place.Load(settings);
    EXPECT_EQ(place, (TCalibrationSettings{ckNotChosen, -1}));
    TCalibrationSettings{ckCustomEEPROM, 0x10}.Store(settings);
    EXPECT_EQ(settings.GetSetting("Calibration", "Located", "").AsString(), "4");
    EXPECT_EQ(settings.GetSetting("CALIBRATION", "location", "").AsString(), "16");
    place.Load(settings);
    EXPECT_EQ(place, (TCalibrationSettings{ckCustomEEPROM, 16}));
}

namespace {

class CalibrationFormTest : public ::testing::Test {
protected:
    CalibrationFormTest() : form(ui) {
        ui.OnForm<TCalibrationForm>([this](TCalibrationForm&) {
            shownKind = form.Kind();
            shownValue = form.Location.Edit.Value();
            editEnabled = form.Location.Enabled;
            if (answer)
                answer();
            return form.ModalResult;
        });
    }
    TScriptedUIService ui;
    TCalibrationForm form;
    std::function<void()> answer;
    int shownKind = 0;
    std::int32_t shownValue = -1;
    bool editEnabled = false;
};

} // namespace

TEST_F(CalibrationFormTest, StoredChoiceShownAndOkReturnsIt) {
    form.SetDevice("ATtiny13", 1);
    EXPECT_EQ(form.InfoLabel.Caption, "The ATtiny13 has 1 Calibration bytes");
    std::int64_t address = -1;
    int kind = ckNotChosen;
    answer = [&] { form.OKButton.OnClick(); };
    ASSERT_TRUE(form.ConfigureCalibration(1024, 64, address, kind));
    EXPECT_EQ(shownKind, ckEndOfFlash);
    EXPECT_FALSE(editEnabled);
    EXPECT_EQ(kind, ckEndOfFlash);
    EXPECT_EQ(address, 1023);

    // Custom EEPROM: the edit is bounded by the end of EEPROM and shows the stored address.
    address = 0x30;
    kind = ckCustomEEPROM;
    ASSERT_TRUE(form.ConfigureCalibration(1024, 64, address, kind));
    EXPECT_TRUE(editEnabled);
    EXPECT_EQ(shownValue, 0x30);
    EXPECT_EQ(form.Location.Edit.MaxValue(), 63);
    address = 0x300;
    ASSERT_TRUE(form.ConfigureCalibration(1024, 64, address, kind));
    EXPECT_EQ(address, 63); // clamped to the edit's bounds
}

TEST_F(CalibrationFormTest, ClickingAChoiceAndCancel) {
    std::int64_t address = 5;
    int kind = ckCustomFlash;
    answer = [&] {
        form.Choices[1].OnClick(); // "End of EEPROM"
        EXPECT_EQ(form.Location.Edit.Value(), 63);
        EXPECT_FALSE(form.Location.Enabled);
        form.CancelButton.OnClick();
    };
    EXPECT_FALSE(form.ConfigureCalibration(1024, 64, address, kind));
    EXPECT_EQ(address, 5);
    EXPECT_EQ(kind, ckCustomFlash);
}

TEST_F(CalibrationFormTest, NoEepromTurnsAnEepromChoiceIntoEndOfFlashAtZero) {
    std::int64_t address = 0x10;
    int kind = ckCustomEEPROM;
    answer = [&] {
        form.Choices[3].OnClick(); // disabled: nothing happens
        form.OKButton.OnClick();
    };
    ASSERT_TRUE(form.ConfigureCalibration(2048, 0, address, kind));
    EXPECT_FALSE(form.Choices[1].Enabled);
    EXPECT_FALSE(form.Choices[3].Enabled);
    EXPECT_EQ(shownKind, ckEndOfFlash);
    EXPECT_EQ(shownValue, 0);
    EXPECT_EQ(kind, ckEndOfFlash);
    EXPECT_EQ(address, 0);
}

} // namespace zel::test
