// TMapFuseFrame: the generic frame built from the letters of the maps.

#include "common/FuseTestSupport.h"

#include "fuses/MapFuseFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel {
namespace {

using fusetest::TSelectedFrame;
using ::testing::ElementsAre;

bool OptionChecked(const TMapFuseFrame& frame, const std::string& label) {
    const int index = fusebits::FindItem(frame.GeneralOptions, label);
    EXPECT_GE(index, 0) << label;
    return fusebits::IsChecked(frame.GeneralOptions, index);
}

void SetOption(TMapFuseFrame& frame, const std::string& label, bool checked) {
    const int index = fusebits::FindItem(frame.GeneralOptions, label);
    ASSERT_GE(index, 0) << label;
    frame.GeneralOptions.Checked[static_cast<std::size_t>(index)] = checked;
    frame.GeneralOptions.OnClickCheck(index);
}

constexpr const char* kRstdisbl = "RESET Pin is I/O (RSTDISBL)";

TEST(Atmega128, ATmega8AtSelection) {
    TSelectedFrame selected("ATmega8");
    auto& f = selected.As<TMapFuseFrame>();
    EXPECT_EQ(f.Tabs.ActivePage()->Caption, "Fuses");
    EXPECT_THAT(f.CKSEL.Items, ElementsAre("CKSEL3", "CKSEL2", "CKSEL1", "CKSEL0"));
    EXPECT_THAT(f.CKSEL.Checked, ElementsAre(true, true, true, false));
    EXPECT_FALSE(f.CKSEL.Enabled);
    EXPECT_EQ(f.ClockSource.ItemIndex, 1);
    EXPECT_EQ(f.ClockSource.Text(), "0001 : Calibrated Internal RC Oscillator 1.0 MHz");
    EXPECT_THAT(f.SutList.Checked, ElementsAre(true, false));
    EXPECT_TRUE(f.BodLevel.Visible);
    EXPECT_EQ(f.BodLevel.ItemIndex, 0);
    EXPECT_FALSE(OptionChecked(f, "Enable Brown Out Detector (BODEN)"));
    // High byte "D+0!QPON" with "11011001".
    for (const char* label : {kRstdisbl, "Watchdog Always On (WDTON)", "CKOPT Programmed",
                              "EEPROM memory is preserved after Chip Erase (EESAVE)"})
        EXPECT_FALSE(OptionChecked(f, label)) << label;
    EXPECT_TRUE(f.BootSize.Visible && f.BootSizeLabel.Visible);
    EXPECT_EQ(f.BootSize.ItemIndex, 3);
    EXPECT_EQ(f.BootSize.Text(), "00 : 1024 Words - 32 Pages");
    EXPECT_TRUE(f.ResetVector.Visible);
    EXPECT_EQ(f.ResetVector.ItemIndex, 0);
    EXPECT_EQ(f.GetHighFuses(), "11011001");
    EXPECT_EQ(f.GetLowFuses(), "11100001");
    EXPECT_FALSE(f.BODdetlevel.Visible);
    EXPECT_EQ(f.MessageLab.Caption, "");
    // Each byte's value beside the controls.
    EXPECT_EQ(f.LowValueLab.Caption, "Fuses=0xE1");
    EXPECT_EQ(f.HighValueLab.Caption, "HighFuses=0xD9");
    EXPECT_FALSE(f.ExtValueLab.Visible);
    EXPECT_TRUE(selected.UI.Messages.empty());
}

TEST(Atmega128, ControlsChangeTheBitsOfTheirLetters) {
    TSelectedFrame selected("ATmega8");
    auto& f = selected.As<TMapFuseFrame>();
    SetOption(f, "Enable Brown Out Detector (BODEN)", true); // H, bit 6 of the low byte
    SetOption(f, "Watchdog Always On (WDTON)", true);        // +, bit 6 of the high byte
    f.SutList.Checked[1] = true;                             // S
    f.SutList.OnClickCheck(1);
    f.BodLevel.ItemIndex = 1; // I
    f.BodLevel.OnClick();
    f.ResetVector.ItemIndex = 1; // N
    f.ResetVector.OnClick();
    f.BootSize.ItemIndex = 1; // P=1, O=0
    f.BootSize.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "00000001");
    EXPECT_EQ(f.GetHighFuses(), "10011100");
    EXPECT_EQ(f.LowValueLab.Caption, "Fuses=0x01");
    EXPECT_EQ(f.HighValueLab.Caption, "HighFuses=0x9C");
}

TEST(Atmega128, ATtiny13LowByte) {
    TSelectedFrame selected("ATtiny13");
    auto& f = selected.As<TMapFuseFrame>();
    EXPECT_THAT(f.CKSEL.Items, ElementsAre("CKSEL1", "CKSEL0"));
    EXPECT_EQ(f.MessageLab.Caption, TMapFuseFrame::SpienNote);
    EXPECT_EQ(f.GetLowFuses(), "01101010");
    f.ClockSource.ItemIndex = 2;
    f.ClockSource.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "01101010"); // 0x6A AND 0xFC OR 2
    f.ClockSource.ItemIndex = 3;
    f.ClockSource.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "01101011");
    EXPECT_THAT(f.CKSEL.Checked, ElementsAre(false, false));
    EXPECT_EQ(f.ClockSource.ItemIndex, 3);
}

TEST(Atmega128, SpienNoteStaysWhileAnyByteOfTheDeviceHasSpien) {
    // ATtiny13 has SPIEN in its low byte only; the extended and high bytes come later.
    TSelectedFrame tiny13("ATtiny13");
    EXPECT_EQ(tiny13.As<TMapFuseFrame>().MessageLab.Caption, TMapFuseFrame::SpienNote);
    TSelectedFrame mega8("ATmega8");
    EXPECT_EQ(mega8.As<TMapFuseFrame>().MessageLab.Caption, "");
}

// The USB parts' hardware boot pin and ATmega328PB's clock failure detection: programmed at
// delivery (HWBE on, CFD off), shown checked, and unchecking them writes the bit unprogrammed.
TEST(Atmega128, HardwareBootAndClockFailureDetectionAtTheirDefaults) {
    struct Case {
        const char* Device;
        const char* Label;
        const char* Default;
        const char* Unchecked;
    };
    for (const Case& c :
         {Case{"ATmega32U4", "Enable Hardware Boot pin (HWBE)", "11110011", "11111011"},
          Case{"ATmega16U2", "Enable Hardware Boot pin (HWBE)", "11110100", "11111100"},
          Case{"ATmega328PB", "Disable Clock Failure Detection (CFD)", "11110111", "11111111"}}) {
        SCOPED_TRACE(c.Device);
        TSelectedFrame selected(c.Device);
        auto& f = selected.As<TMapFuseFrame>();
        EXPECT_TRUE(OptionChecked(f, c.Label));
        EXPECT_EQ(f.GetExtFuses(), c.Default);
        SetOption(f, c.Label, false);
        EXPECT_EQ(f.GetExtFuses(), c.Unchecked);
        EXPECT_TRUE(f.BODdetlevel.Visible);
    }
}

TEST(Atmega128, ClockSourceChangeKeepsTheOtherBitsAndUsesTheCkselCount) {
    const struct {
        const char* Map;
        const char* Value;
        int Item;
        const char* Expected;
    } cases[] = {
        {"IHSRFCBA", "11100001", 15, "11101111"}, // 4 bits: mask 0xF0
        {"IHSRFCBA", "01011110", 0, "01010000"},
        {"1N0IHCBA", "11011010", 5, "11011101"}, // 3 bits: mask 0xF8
        {"KQ+eSRBA", "01101010", 1, "01101001"}, // 2 bits: mask 0xFC
    };
    for (const auto& c : cases) {
        TMapFuseFrame f;
        f.SetClockHelp("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n"
                       "14\r\n15");
        f.SetLowFuses(c.Map, c.Value);
        f.ClockSource.ItemIndex = c.Item;
        f.ClockSource.OnChange();
        EXPECT_EQ(f.GetLowFuses(), c.Expected) << c.Map;
        EXPECT_EQ(f.ClockSource.ItemIndex, c.Item);
    }
    // A line number that does not fit in the CKSEL bits changes nothing.
    TMapFuseFrame f;
    f.SetClockHelp("0\r\n1\r\n2\r\n3\r\n4");
    f.SetLowFuses("KQ+eSRBA", "01101010");
    f.ClockSource.ItemIndex = 4;
    f.ClockSource.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "01101010");
}

TEST(Atmega128, BrownOutDetectorLevels) {
    const struct {
        const char* Map;
        const char* Value;
        int Lines;
        int Item;
    } cases[] = {
        {"11111ihg", "11111110", 4, 1}, // g, h, i = 0, 1, 1: "110 : 1.8v"
        {"11111ihg", "11111111", 4, 0}, {"11111ihg", "11111100", 4, 3},
        {"11111ihg", "11111000", 8, 7}, {"11111ihg", "11111011", 4, -1}, // pattern 011 has no line
        {"11111hgD", "11111101", 4, 1},                                  // no i: counts as 1
        {"111jkhgD", "11111101", 5, 1}, // no text: the form's own five lines
    };
    for (const auto& c : cases) {
        TMapFuseFrame f;
        const char* four = "111 : BOD disabled\r\n110 : 1.8v\r\n101 : 2.7v\r\n100 : 4.3v\r\n";
        const char* eight = "111 : a\r\n110 : b\r\n101 : c\r\n100 : d\r\n011 : e\r\n010 : f\r\n"
                            "001 : g\r\n000 : h";
        f.SetBodLevelHelp(c.Lines == 4 ? four : c.Lines == 8 ? eight : "");
        ASSERT_EQ(static_cast<int>(f.BODdetlevel.Items.size()), c.Lines);
        f.SetExtFuses(c.Map, c.Value);
        EXPECT_TRUE(f.BODdetlevel.Visible && f.BrownOutLabel.Visible);
        EXPECT_EQ(f.BODdetlevel.ItemIndex, c.Item) << c.Map << " " << c.Value;
        EXPECT_EQ(f.GetExtFuses(), c.Value);
    }
}

TEST(Atmega128, BodPatternWithoutALineIsWrittenBackUnchanged) {
    // ATtiny2313's four-line text has no line for the reserved patterns 0xx.
    TSelectedFrame selected("ATtiny2313");
    auto& f = selected.As<TMapFuseFrame>();
    f.ShowHighFuses("11010111"); // i h g = 0 1 1
    EXPECT_EQ(f.BODdetlevel.ItemIndex, -1);
    EXPECT_EQ(f.GetHighFuses(), "11010111");
    f.BODdetlevel.ItemIndex = 2; // "101 : 2.7v"
    f.BODdetlevel.OnChange();
    EXPECT_EQ(f.GetHighFuses(), "11011011");
}

TEST(Atmega128, RstdisblIsConfirmedEachTimeItsByteIsTaken) {
    TSelectedFrame selected("ATmega8");
    auto& f = selected.As<TMapFuseFrame>();
    SetOption(f, kRstdisbl, true);
    // The value beside the controls shows the programmed bit without asking.
    EXPECT_EQ(f.HighValueLab.Caption, "HighFuses=0x59");
    EXPECT_TRUE(selected.UI.Messages.empty());

    // Programming fuses: only the byte whose map has 'D' asks.
    selected.UI.Answers = {TModalResult::mrYes, TModalResult::mrYes};
    EXPECT_EQ(f.GetLowFuses(), "11100001");
    EXPECT_TRUE(selected.UI.Messages.empty());
    EXPECT_EQ(f.GetHighFuses(), "01011001");
    ASSERT_EQ(selected.UI.Messages.size(), 1u);
    EXPECT_EQ(selected.UI.Messages[0].Text, TMapFuseFrame::RstdisblQuestion);
    EXPECT_EQ(selected.UI.Messages[0].Text,
              "Are you sure you want to program the RSTDISABLE FUSE?\r\n\r\nIf you continue you "
              "will not be able to program the device again in serial programming mode.");
    // A warning whose Enter answers No: a stray key press must not lock the chip out.
    EXPECT_EQ(selected.UI.Messages[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(selected.UI.Messages[0].Buttons, static_cast<std::uint32_t>(mbYes | mbNo));
    EXPECT_EQ(selected.UI.Messages[0].DefaultButton, static_cast<std::uint32_t>(mbNo));
    // Taken again (a project save): asked again.
    EXPECT_EQ(f.GetHighFuses(), "01011001");
    EXPECT_EQ(selected.UI.Messages.size(), 2u);
    EXPECT_TRUE(OptionChecked(f, kRstdisbl));

    // No: written as unprogrammed and unchecked, so the next take does not ask.
    selected.UI.Answers = {TModalResult::mrNo};
    EXPECT_EQ(f.GetHighFuses(), "11011001");
    EXPECT_FALSE(OptionChecked(f, kRstdisbl));
    EXPECT_EQ(f.HighValueLab.Caption, "HighFuses=0xD9");
    EXPECT_EQ(f.GetHighFuses(), "11011001");
    EXPECT_EQ(selected.UI.Messages.size(), 3u);
}

TEST(Atmega128, RstdisblInTheLowByteIsAskedWhenTheClockSourceChanges) {
    TScriptedUIService ui;
    TMapFuseFrame asking(TFuseFrameEnv{&ui, "test"});
    asking.SetClockHelp("0\r\n1\r\n2\r\n3");
    asking.SetLowFuses("D11111BA", "01111110");
    EXPECT_TRUE(OptionChecked(asking, kRstdisbl));
    ui.Answers = {TModalResult::mrNo};
    asking.ClockSource.ItemIndex = 3;
    asking.ClockSource.OnChange();
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(asking.GetLowFuses(), "11111111");
    EXPECT_FALSE(OptionChecked(asking, kRstdisbl));
}

TEST(Atmega128, GeneralOptionsOnlyGrowAndAreFoundAgainByLabel) {
    TSelectedFrame selected("ATmega8");
    auto& f = selected.As<TMapFuseFrame>();
    const auto count = f.GeneralOptions.Items.size();
    EXPECT_EQ(count, 5u); // H from the low byte; D + ! Q from the high byte
    f.ShowHighFuses("00000000");
    f.ShowLowFuses("00000000");
    EXPECT_EQ(f.GeneralOptions.Items.size(), count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_TRUE(f.GeneralOptions.Checked[i]) << f.GeneralOptions.Items[i];
    EXPECT_EQ(fusebits::FindItem(f.GeneralOptions, "ckopt programmed"),
              fusebits::FindItem(f.GeneralOptions, "CKOPT Programmed"));
}

struct TLockSelectCase {
    const char* Value;
    int Lb;
    int B0;
    int B1;
    std::uint8_t Byte;
};

TEST(Atmega128, LockAndBootLockSelectors) {
    // Map "11YXWVUT": the lock bits at their fixed positions.
    const TLockSelectCase cases[] = {
        {"11111111", 0, 0, 0, 0xFF},
        {"11111110", 1, 0, 0, 0xFE},
        {"11111100", 2, 0, 0, 0xFC},
        {"11111011", 0, 1, 0, 0xFB},
        {"11110011", 0, 2, 0, 0xF3},
        {"11110111", 0, 3, 0, 0xF7},
        {"11101111", 0, 0, 1, 0xEF},
        {"11001111", 0, 0, 2, 0xCF},
        {"11011111", 0, 0, 3, 0xDF},
        {"11000000", 2, 2, 2, 0xC0},
        // LB1 unprogrammed with LB2 programmed is no mode: nothing selected, LB bits 1.
        {"11111101", -1, 0, 0, 0xFF},
    };
    for (const auto& c : cases) {
        TMapFuseFrame f;
        f.SetLockBits("11YXWVUT", c.Value);
        EXPECT_EQ(f.LB.ItemIndex, c.Lb) << c.Value;
        EXPECT_EQ(f.BootBlockB0.ItemIndex, c.B0) << c.Value;
        EXPECT_EQ(f.BootBlockB1.ItemIndex, c.B1) << c.Value;
        EXPECT_EQ(f.GetLockBits(), c.Byte) << c.Value;
        EXPECT_EQ(f.LockValueLab.Caption, "Lockbits=0x" + fusebits::HexByte(c.Byte));
    }
}

TEST(Atmega128, BootLockSelectorsAppearForMapsWithBootLockBitsAndStay) {
    TSelectedFrame selected("ATmega8");
    auto& f = selected.As<TMapFuseFrame>();
    EXPECT_TRUE(f.BootBlockB0.Visible && f.Blb0Label.Visible);
    EXPECT_TRUE(f.BootBlockB1.Visible && f.Blb1Label.Visible);
    // Reading with the read map: shown from it, the write map is kept.
    f.ShowLockBits("00110011", "xxYXWVUT");
    EXPECT_EQ(f.LockMap, "11YXWVUT");
    EXPECT_EQ(f.BootBlockB0.ItemIndex, 2);
    EXPECT_EQ(f.BootBlockB1.ItemIndex, 0);
    EXPECT_EQ(f.GetLockBits(), 0xF3);
    f.ShowLockBits("11111111", "11111111"); // a map without the letters hides nothing
    EXPECT_TRUE(f.BootBlockB0.Visible && f.BootBlockB1.Visible);
}

TEST(Atmega128, DevicesWithoutBootLockBitsNeverProgramThem) {
    // "111111UT" has no boot-lock letters: their hidden selectors stay unselected, so the
    // bits ATtiny13 does not have are written as 1.
    TSelectedFrame selected("ATtiny13");
    auto& f = selected.As<TMapFuseFrame>();
    EXPECT_FALSE(f.BootBlockB0.Visible || f.BootBlockB1.Visible);
    EXPECT_EQ(f.BootBlockB0.ItemIndex, -1);
    EXPECT_EQ(f.BootBlockB1.ItemIndex, -1);
    const std::uint8_t expected[] = {0xFF, 0xFE, 0xFC};
    for (int mode = 0; mode < 3; ++mode) {
        f.LB.ItemIndex = mode;
        EXPECT_EQ(f.GetLockBits(), expected[mode]) << mode;
    }
    // Reading back mode 3 with the read map.
    f.ShowLockBits("11111100", "xxxxxxUT");
    EXPECT_EQ(f.LB.ItemIndex, 2);
    EXPECT_EQ(f.GetLockBits(), 0xFC);

    // ATmega48's read map carries an 'X' (without 'Y') where it has no boot-lock bits.
    TSelectedFrame mega48("ATmega48");
    auto& m = mega48.As<TMapFuseFrame>();
    m.ShowLockBits("11001111", "xxXXXXUT");
    EXPECT_FALSE(m.BootBlockB1.Visible);
    EXPECT_EQ(m.BootBlockB1.ItemIndex, -1);
    EXPECT_EQ(m.GetLockBits(), 0xFF);
}

TEST(Atmega128, HelpTextsReplaceTheItemsUnlessEmpty) {
    TMapFuseFrame f;
    const auto original = f.BootSize.Items;
    f.SetBootSizeHelp("");
    EXPECT_EQ(f.BootSize.Items, original);
    f.SetBootSizeHelp("a\r\nb\r\n");
    EXPECT_THAT(f.BootSize.Items, ElementsAre("a", "b"));
    f.SetClockHelp("x\r\ny");
    EXPECT_THAT(f.ClockSource.Items, ElementsAre("x", "y"));
}

} // namespace
} // namespace zel
