// Serial numbers: the bytes a serial becomes, the refusals that keep serials unique, the
// settings the project stores, and the form's bases and buttons.
#include "base/isperrors.h"
#include "buffers/HexList.h"
#include "settings/ISPSettings.h"
#include "tools/SerialNumberForm.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel::test {

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Read(const THexList& buffer, std::uint32_t from, std::uint32_t count) {
    Bytes bytes;
    for (std::uint32_t i = 0; i < count; ++i)
        bytes.push_back(buffer.GetValue(from + i));
    return bytes;
}

// Types text into a numeric box as a user would, key by key.
void Type(THexEditControl& box, const std::string& text) {
    box.Edit.SetText("");
    box.Edit.SetSelection(0, 0);
    for (char c : text) {
        const auto passed = box.Edit.KeyPress(c);
        ASSERT_TRUE(passed) << "'" << c << "' refused";
        box.Edit.SetText(box.Edit.Text() + *passed);
        box.Edit.SetSelection(static_cast<int>(box.Edit.Text().size()), 0);
    }
}

} // namespace

TEST(SerialNumbers, BytesMostSignificantFirst) {
    struct Case {
        std::uint32_t Serial;
        int Size;
        Bytes Expected;
    };
    const Case cases[] = {
        {0x1234ABCD, sn4Byte, {0x12, 0x34, 0xAB, 0xCD}},
        {5, sn3Byte, {0x00, 0x00, 0x05}},
        {0xBEEF, sn2Byte, {0xBE, 0xEF}},
        {0xFFFFFFFF, sn4Byte, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialBytes(c.Serial, c.Size), c.Expected) << std::hex << c.Serial;
}

TEST(SerialNumbers, StoredAtTheLocationStatusesKept) {
    THexList eeprom;
    eeprom.SetSize(512);
    eeprom.SetStatus(0x101, ps_verified);
    StoreSerial(eeprom, {snEEPROM, sn4Byte, 0x1234ABCD, 0x100});
    EXPECT_EQ(Read(eeprom, 0xFF, 6), (Bytes{0xFF, 0x12, 0x34, 0xAB, 0xCD, 0xFF}));
    EXPECT_EQ(eeprom.GetStatus(0x101), TProgStatus(ps_verified));
    // The last serial that fits ends on the buffer's last byte.
    StoreSerial(eeprom, {snEEPROM, sn3Byte, 0xABCDEF, 509});
    EXPECT_EQ(Read(eeprom, 509, 3), (Bytes{0xAB, 0xCD, 0xEF}));
}

// A serial cut to its size would be another device's serial; a location too near the end
// would leave half a serial in the image. Both are refused before anything is written.
TEST(SerialNumbers, RefusedWholeNeverCut) {
    THexList buffer;
    buffer.SetSize(256);
    struct Case {
        TSerialNumberSettings Settings;
        const char* Says;
    };
    const Case cases[] = {
        {{snFlash, sn2Byte, 0x12345, 0x10}, "Serial Number: 12345 does not fit in 2 Byte"},
        {{snFlash, sn3Byte, 0x1000000, 0x10}, "Serial Number: 1000000 does not fit in 3 Byte"},
        {{snFlash, sn4Byte, 1, 253}, "leaves no room for 4 bytes"},
        {{snFlash, sn2Byte, 1, 256}, "leaves no room for 2 bytes"},
        {{snFlash, sn2Byte, 1, 0xFFFFFFFF}, "leaves no room for 2 bytes"},
    };
    for (const Case& c : cases) {
        try {
            StoreSerial(buffer, c.Settings);
            ADD_FAILURE() << c.Says << ": stored";
        } catch (const EISPException& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
    }
    for (std::uint8_t v : buffer.Values())
        ASSERT_EQ(v, 0xFF);
    EXPECT_TRUE(SerialLocationValid(254, sn2Byte, 256));
    EXPECT_FALSE(SerialLocationValid(255, sn2Byte, 256));
}

TEST(SerialNumbers, IncrementStopsAtTheSizesLastValue) {
    EXPECT_EQ(NextSerial(0x7FFFFFFF, sn4Byte), 0x80000000u); // unsigned: no wrap to 0
    EXPECT_EQ(NextSerial(0xFFFE, sn2Byte), 0xFFFFu);
    for (auto [serial, size] : {std::pair{0xFFFFu, sn2Byte}, std::pair{0xFFFFFFu, sn3Byte},
                                std::pair{0xFFFFFFFFu, sn4Byte}}) {
        try {
            NextSerial(serial, size);
            ADD_FAILURE() << std::hex << serial << " went on";
        } catch (const EISPException& e) {
            EXPECT_NE(std::string(e.what()).find("is the last " + SerialSizeName(size)),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(SerialNumbers, SettingsInTheProjectStore) {
    TISPSettings settings;
    TSerialNumberSettings none;
    none.Load(settings);
    EXPECT_EQ(none, TSerialNumberSettings{});
    const TSerialNumberSettings s{snEEPROM, sn4Byte, 0xFFFFFFF0, 0x100};
    s.Store(settings);
    EXPECT_EQ(settings.GetSetting("CONFIG", "SERIALNUMBER", "").AsString(), "4294967280");
    EXPECT_EQ(settings.GetSetting("config", "serialloc", "").AsString(), "256");
    EXPECT_EQ(settings.Entries().front().Store, ProjectStore);
    TSerialNumberSettings back;
    back.Load(settings);
    EXPECT_EQ(back, s);
    // Values edited by hand: a choice out of range is the default, a serial is 32 bits.
    settings.PutSetting("CONFIG", "SERIALMODE", ProjectStore, 7);
    settings.PutSetting("CONFIG", "SERIALNUMBER", ProjectStore, "junk");
    back.Load(settings);
    EXPECT_EQ(back.Mode, snDisabled);
    EXPECT_EQ(back.Serial, 0u);
}

TEST(SerialNumberForm, BasesShowTheSameNumber) {
    TSerialNumberForm form;
    form.rgSerialNumMode.ItemIndex = snFlash;
    form.rgSerialNumMode.OnClick();
    form.SetCurrentSerial(0x1F);
    form.rgSerialNumBase.ItemIndex = sbDecimal;
    form.rgSerialNumBase.OnClick();
    EXPECT_EQ(form.heCurrentSerial.Edit.Text(), "31");
    Type(form.heCurrentSerial, "32");
    form.rgSerialNumBase.ItemIndex = sbHexadecimal;
    form.rgSerialNumBase.OnClick();
    EXPECT_EQ(form.heCurrentSerial.Edit.Text(), "20");
    // Every 32-bit serial can be typed, and shown whole in binary.
    Type(form.heCurrentSerial, "FFFFFFFF");
    EXPECT_EQ(form.CurrentSerial(), 0xFFFFFFFFu);
    EXPECT_FALSE(form.heCurrentSerial.Edit.KeyPress('0'));
    form.rgSerialNumBase.ItemIndex = sbBinary;
    form.rgSerialNumBase.OnClick();
    EXPECT_EQ(form.heCurrentSerial.Edit.Text(), std::string(32, '1'));
    EXPECT_GE(form.heCurrentSerial.MaxLength, 32);
    form.rgSerialNumBase.ItemIndex = sbOctal;
    form.rgSerialNumBase.OnClick();
    EXPECT_EQ(form.heCurrentSerial.Edit.Text(), "37777777777");
    EXPECT_EQ(form.CurrentSerial(), 0xFFFFFFFFu);
}

TEST(SerialNumberForm, ModeRuleClearCancelAndOk) {
    TSerialNumberForm form;
    int applied = 0;
    form.OnApply = [&] { ++applied; };
    form.Show();
    EXPECT_TRUE(form.Visible);
    EXPECT_FALSE(form.rgSerialNumSize.Enabled); // Disabled when made
    EXPECT_FALSE(form.heCurrentSerial.Enabled);
    EXPECT_TRUE(form.rgSerialNumBase.Enabled);
    form.SetSettings({snEEPROM, sn3Byte, 0x42, 0x80});
    EXPECT_TRUE(form.rgSerialNumSize.Enabled && form.SerialLocationLabel.Enabled &&
                form.heSerialLocation.Enabled && form.CurrentSerialLabel.Enabled);
    form.OKButton.OnClick();
    EXPECT_EQ(applied, 1);
    form.CancelButton.OnClick();
    EXPECT_FALSE(form.Visible);
    EXPECT_EQ(form.Settings(), (TSerialNumberSettings{snDisabled, sn3Byte, 0, 0}));
    EXPECT_EQ(form.heCurrentSerial.Edit.Text(), "0");
    EXPECT_FALSE(form.heSerialLocation.Enabled);
}

} // namespace zel::test
