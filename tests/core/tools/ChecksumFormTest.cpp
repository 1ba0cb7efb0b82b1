// The checksum dialog: which bytes feed each field, switching algorithms, no EEPROM.
#include "tools/ChecksumForm.h"
#include "buffers/HexList.h"
#include "common/ScriptedUIService.h"

#include <gtest/gtest.h>

namespace zel::test {

namespace {

struct Shown {
    std::string Flash, UsedFlash, Eeprom, UsedEeprom;
    bool EepromEnabled;
    bool operator==(const Shown&) const = default;
};

class ChecksumFormTest : public ::testing::Test {
protected:
    ChecksumFormTest() : form(ui) {
        flash.SetSize(8192);
        eeprom.SetSize(512);
        // What the dialog shows while it is open; the test may switch the algorithm there.
        ui.OnForm<TChecksumForm>([this](TChecksumForm&) {
            seen.push_back(Fields());
            for (int index : switchTo) {
                form.Algorithms.ItemIndex = index;
                form.Algorithms.OnChange();
                seen.push_back(Fields());
            }
            form.CloseButton.OnClick();
            return form.ModalResult;
        });
    }
    Shown Fields() const {
        return {form.FlashField.Text, form.UsedFlashField.Text, form.EEPROMField.Text,
                form.UsedEEPROMField.Text,
                form.EEPROMField.Enabled && form.UsedEEPROMField.Enabled};
    }

    TScriptedUIService ui;
    TChecksumForm form;
    THexList flash, eeprom;
    std::vector<int> switchTo;
    std::vector<Shown> seen;
};

} // namespace

TEST_F(ChecksumFormTest, ClearedBuffersAndTheCheckText) {
    ASSERT_EQ(form.Algorithms.Text(), "CRC-16 Standard");
    for (std::uint32_t i = 0; i < 9; ++i)
        eeprom.SetValue(i, static_cast<std::uint8_t>('1' + i));
    switchTo = {2, 1};
    form.ShowChecksums(flash, &eeprom);
    ASSERT_EQ(seen.size(), 3u);
    const std::string wholeFlashArc =
        ChecksumText(TChecksumAlgorithm::Crc16Standard, flash.Values());
    // A cleared buffer's used part is no bytes at all.
    EXPECT_EQ(seen[0], (Shown{wholeFlashArc, "0000",
                              ChecksumText(TChecksumAlgorithm::Crc16Standard, eeprom.Values()),
                              "BB3D", true}));
    EXPECT_EQ(seen[1].UsedFlash, "00000000");
    EXPECT_EQ(seen[1].UsedEeprom, "CBF43926");
    EXPECT_EQ(seen[1].Flash, ChecksumText(TChecksumAlgorithm::Crc32, flash.Values()));
    EXPECT_EQ(seen[2].UsedFlash, "FFFF");
    EXPECT_EQ(seen[2].Eeprom, ChecksumText(TChecksumAlgorithm::Crc16Ccitt, eeprom.Values()));
    // The whole buffer is not its used part: 0xFF bytes count.
    EXPECT_NE(seen[1].Eeprom, seen[1].UsedEeprom);
    EXPECT_EQ(form.Flash(), nullptr); // forgotten when the dialog closed
}

TEST_F(ChecksumFormTest, NoEepromLeavesItsFieldsDisabledAndEmpty) {
    form.ShowChecksums(flash, &eeprom);
    seen.clear();
    switchTo = {3};
    form.ShowChecksums(flash, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    for (const Shown& s : seen) {
        EXPECT_FALSE(s.EepromEnabled);
        EXPECT_EQ(s.Eeprom, "");
        EXPECT_EQ(s.UsedEeprom, "");
        EXPECT_FALSE(s.Flash.empty());
    }
    EXPECT_FALSE(form.EEPROMField.Label.Enabled);
}

} // namespace zel::test
