// The older-family frames: TMega103FuseFrame, TTiny1011FuseFrame, TTiny2FuseFrame,
// TS8535Tiny22FuseFrame, TMega83163FuseFrame.

#include "common/FuseTestSupport.h"

#include "fuses/Mega103FuseFrame.h"
#include "fuses/Mega83163FuseFrame.h"
#include "fuses/S8535Tiny22FuseFrame.h"
#include "fuses/Tiny1011FuseFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel {
namespace {

using fusetest::TSelectedFrame;
using ::testing::ElementsAre;

// The byte 01010010 splits by the map "IHKDFCBA" into I=0, H=1, K=0, D=1 and CKSEL=0010. The
// two-way selectors show a programmed bit as item 1, so BodLevel is 1 while BrownOut and
// ResetDisable are 0.
TEST(Tiny1011, ATtiny12AtSelection) {
    TSelectedFrame selected("ATtiny12");
    auto& f = selected.As<TTiny1011FuseFrame>();
    EXPECT_EQ(f.Caption, "Tiny 10/11 Fuses");
    EXPECT_THAT(f.BodLevel.Items, ElementsAre("1.8v (Fuse Clear)", "2.7v (Fuse Set)"));
    EXPECT_EQ(f.BodLevel.ItemIndex, 1);
    EXPECT_EQ(f.BrownOut.ItemIndex, 0);
    EXPECT_TRUE(f.SPIEN.Visible && f.SPIEN.Enabled && f.SPIEN.Checked);
    EXPECT_EQ(f.ResetDisable.ItemIndex, 0);
    EXPECT_TRUE(f.ResetDisable.Enabled && f.ResetDisable.Visible);
    EXPECT_THAT(f.CKSEL.Items, ElementsAre("CKSEL0", "CKSEL1", "CKSEL2", "CKSEL3"));
    // A checked CKSEL box means that the bit is 1, so 0010 checks CKSEL1 alone. SPIEN works the
    // other way round: its box is checked when the bit is 0, that is programmed.
    EXPECT_THAT(f.CKSEL.Checked, ElementsAre(false, true, false, false));
    EXPECT_EQ(f.ClockSource.ItemIndex, 2);
    EXPECT_FALSE(f.StartUp.Visible);
    EXPECT_FALSE(f.INtCap.Visible);
    EXPECT_EQ(f.GetLowFuses(), "01010010");
    EXPECT_EQ(f.LowValueLab.Caption, "Fuses=0x52");
}

// Setting a control's state does not run its handler, so the test calls it as the view would. The
// four changes give I=1, H=0, K=1 and D=0 and leave the CKSEL bits at 0010, hence 10100010.
TEST(Tiny1011, ControlsOfTheLowByte) {
    TSelectedFrame selected("ATtiny12");
    auto& f = selected.As<TTiny1011FuseFrame>();
    f.ResetDisable.ItemIndex = 1; // D
    f.ResetDisable.OnClick();
    f.BrownOut.ItemIndex = 1; // H
    f.BrownOut.OnClick();
    f.BodLevel.ItemIndex = 0; // I
    f.BodLevel.OnClick();
    f.SPIEN.Checked = false; // K
    f.SPIEN.OnClick();
    EXPECT_EQ(f.GetLowFuses(), "10100010");
    // The item index is the CKSEL value itself: 13 is 1101, which replaces the low four bits and
    // must also update the CKSEL boxes.
    f.ClockSource.ItemIndex = 13;
    f.ClockSource.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "10101101");
    EXPECT_THAT(f.CKSEL.Checked, ElementsAre(true, false, true, true));
}

TEST(Tiny1011, ATtiny15HasTwoCkselBitsAndKeepsFixedBits) {
    TSelectedFrame selected("ATtiny15");
    auto& f = selected.As<TTiny1011FuseFrame>();
    EXPECT_THAT(f.BodLevel.Items, ElementsAre("2.7v (Fuse Clear)", "5.0v (Fuse Set)"));
    EXPECT_THAT(f.CKSEL.Items, ElementsAre("CKSEL0", "CKSEL1"));
    EXPECT_EQ(f.GetLowFuses(), "11011100");
    // A shown value cannot clear fixed bits: the 1 characters of the map at bits 3 and 2 win over
    // the zeros, leaving 00001100.
    f.ShowLowFuses("00000000");
    EXPECT_EQ(f.GetLowFuses(), "00001100"); // the two '1' characters of "IHKD11BA"
    f.ClockSource.ItemIndex = 3;
    f.ClockSource.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "00001111");
}

TEST(Tiny1011, AT90S2333UsesTheTiny2Form) {
    TSelectedFrame selected("AT90S2333");
    auto& f = selected.As<TTiny2FuseFrame>();
    EXPECT_EQ(f.Caption, "ftiny2");
    EXPECT_FALSE(f.ResetDisable.Enabled);
    EXPECT_FALSE(f.ResetDisable.Visible);
    EXPECT_FALSE(f.StartUp.Visible);
    EXPECT_FALSE(f.SPIEN.Visible);
    EXPECT_THAT(f.CKSEL.Items, ElementsAre("CKSEL0", "CKSEL1", "CKSEL2"));
    EXPECT_EQ(f.ClockSource.ItemIndex, 2); // "10111010": CKSEL = 010
    EXPECT_EQ(f.GetLowFuses(), "10111010");
    // Mask 0xF8: 0xBA AND 0xF8 OR 5.
    f.ClockSource.ItemIndex = 5;
    f.ClockSource.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "10111101");
    EXPECT_EQ(f.ClockSource.ItemIndex, 5);
}

TEST(Tiny1011, IntCapReplacesResetDisable) {
    TTiny1011FuseFrame f;
    f.SetLowFuses("XXXJFCBA", "11101111");
    EXPECT_TRUE(f.INtCap.Visible && f.INtCap.Enabled);
    EXPECT_FALSE(f.ResetDisable.Visible);
    EXPECT_EQ(f.INtCap.ItemIndex, 1);
    // J at bit 4 is 0, shown as item 1. The X positions have no control in this frame, so the
    // letters come back unchanged and this text is not purely binary.
    EXPECT_EQ(f.GetLowFuses(), "XXX01111");
}

TEST(Mega103, StartupTimeAndEesave) {
    TSelectedFrame selected("ATmega103");
    auto& f = selected.As<TMega103FuseFrame>();
    EXPECT_EQ(f.LowMap, "1011Q1SR");
    EXPECT_EQ(f.EESAVE.ItemIndex, 0);
    EXPECT_EQ(f.EESAVE.Items[0], "Unprogrammed");
    EXPECT_EQ(f.Startup.ItemIndex, 3);
    EXPECT_EQ(f.Startup.Text(), "16K WDT CYCLES (SUT 11)");
    EXPECT_EQ(f.GetLowFuses(), "10111111");
    // The index is the two-bit value of S and R: item 1 is 01, so S at bit 1 becomes 0 and R at
    // bit 0 stays 1. EESAVE below then clears Q at bit 3, turning 0xBD into 0xB5.
    f.Startup.ItemIndex = 1; // "512 WDT CYCLES (SUT 01)"
    f.Startup.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "10111101"); // 0xBD
    f.EESAVE.ItemIndex = 1;
    f.EESAVE.OnClick();
    EXPECT_EQ(f.GetLowFuses(), "10110101");
    EXPECT_EQ(f.LowValueLab.Caption, "Fuses=0xB5");
    const struct {
        const char* Value;
        int Startup;
        int Eesave;
    } cases[] = {{"11110100", 0, 1}, {"11111101", 1, 0}, {"11111110", 2, 0}};
    for (const auto& c : cases) {
        f.ShowLowFuses(c.Value);
        EXPECT_EQ(f.Startup.ItemIndex, c.Startup) << c.Value;
        EXPECT_EQ(f.EESAVE.ItemIndex, c.Eesave) << c.Value;
    }
}

TEST(Mega103, MapsWithoutTheLettersDisableTheControls) {
    // Without Q, S and R the controls have nothing to write to, and the result is the fixed text
    // of the map.
    TMega103FuseFrame f;
    f.SetLowFuses("11111111", "11111111");
    EXPECT_FALSE(f.EESAVE.Enabled);
    EXPECT_FALSE(f.Startup.Enabled);
    EXPECT_EQ(f.GetLowFuses(), "11111111");
}

TEST(Tiny228535, AT90S8535FastStart) {
    TSelectedFrame selected("AT90S8535");
    auto& f = selected.As<TS8535Tiny22FuseFrame>();
    EXPECT_FALSE(f.SPIEN.Enabled);
    EXPECT_FALSE(f.RCEN.Enabled);
    // FSTRT here and RCEN on the ATtiny22 below end in the same byte 10111110, so the enabled
    // control is what tells which meaning bit 0 has on the device.
    EXPECT_TRUE(f.FSTRT.Enabled);
    EXPECT_EQ(f.FSTRT.ItemIndex, 0);
    f.FSTRT.ItemIndex = 1; // "Fast Start Enabled"
    f.FSTRT.OnClick();
    EXPECT_EQ(f.GetLowFuses(), "10111110"); // 0xBE
}

TEST(Tiny228535, ATtiny22InternalRc) {
    TSelectedFrame selected("ATtiny22");
    auto& f = selected.As<TS8535Tiny22FuseFrame>();
    EXPECT_TRUE(f.RCEN.Enabled);
    EXPECT_FALSE(f.FSTRT.Enabled);
    EXPECT_EQ(f.RCEN.ItemIndex, 0);
    f.RCEN.ItemIndex = 1; // "Use Internal RC"
    f.RCEN.OnClick();
    EXPECT_EQ(f.GetLowFuses(), "10111110");
}

TEST(Tiny228535, SerialProgrammingEnabledMeansSpienProgrammed) {
    // Checked "Serial Programming Enabled" must never write SPIEN unprogrammed.
    TS8535Tiny22FuseFrame f;
    f.SetLowFuses("11K1111M", "11011111");
    EXPECT_TRUE(f.SPIEN.Enabled);
    EXPECT_TRUE(f.SPIEN.Checked);
    EXPECT_EQ(f.GetLowFuses(), "11011111");
    // Starts again with K=1, so the box is unchecked and checking it has a visible effect: bit 5
    // goes to 0.
    f.SetLowFuses("11K1111M", "11111111");
    EXPECT_FALSE(f.SPIEN.Checked);
    f.SPIEN.Checked = true;
    f.SPIEN.OnClick();
    EXPECT_EQ(f.GetLowFuses(), "11011111");
}

TEST(Mega83163, ATmega163SecondByteRestoresTheBootControls) {
    // The frame is given a pointer to this service, so it is declared first and therefore
    // destroyed after the frame.
    auto ui = TScriptedUIService();
    TMega83163FuseFrame f(TFuseFrameEnv{&ui, "ATmega163"});
    EXPECT_EQ(f.SecurityLabel.Caption, "ISP Lock bits:");
    // The low byte comes first and finds no second map yet.
    f.SetLowFuses("IH11FCBA", "11110010");
    EXPECT_FALSE(f.BootSize.Visible || f.BootSizeLabel.Visible);
    EXPECT_FALSE(f.ResetVector.Enabled);
    // P and O drive the boot size and N the reset vector. They are in this second byte, so the
    // controls can appear only once its map is stored.
    f.SetExtFuses("11111PON", "11111111");
    EXPECT_TRUE(f.BootSize.Visible && f.BootSizeLabel.Visible);
    EXPECT_TRUE(f.ResetVector.Enabled);
    EXPECT_EQ(f.BootSize.ItemIndex, 0);
    EXPECT_EQ(f.ExtValueLab.Caption, "ExtFuses=0xFF");
    // Showing the low byte again (a read) no longer hides them.
    f.ShowLowFuses("11110010");
    EXPECT_TRUE(f.BootSize.Visible);
    EXPECT_TRUE(f.ResetVector.Enabled);
}

TEST(Mega83163, ATmega163AtSelection) {
    TSelectedFrame selected("ATmega163");
    auto& f = selected.As<TMega83163FuseFrame>();
    EXPECT_THAT(f.CKSEL.Items, ElementsAre("CKSEL0", "CKSEL1", "CKSEL2", "CKSEL3"));
    EXPECT_THAT(f.CKSEL.Checked, ElementsAre(false, true, false, false));
    EXPECT_EQ(f.ClockSource.ItemIndex, 2);
    EXPECT_EQ(f.BrownOut.ItemIndex, 0);
    EXPECT_EQ(f.BodLevel.ItemIndex, 0);
    EXPECT_FALSE(f.SPIEN.Visible);
    EXPECT_FALSE(f.EESAVE.Visible || f.JTAGEN.Visible || f.OCDEN.Visible);
    EXPECT_TRUE(f.BootSize.Visible);
    EXPECT_EQ(f.GetLowFuses(), "11110010");
    EXPECT_EQ(f.GetExtFuses(), "11111111");
    f.BrownOut.ItemIndex = 1;
    f.BrownOut.OnClick();
    // N and the boot size go to the second byte, BrownOut to the low one. The boot size index is
    // not the bit value: P=1, O=1 is item 0 and P=0, O=1 is item 2. With N=0 this gives 11111010.
    f.ResetVector.ItemIndex = 1;
    f.ResetVector.OnClick();
    f.BootSize.ItemIndex = 2; // O=1, P=0
    f.BootSize.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "10110010");
    EXPECT_EQ(f.GetExtFuses(), "11111010");
    f.ClockSource.ItemIndex = 15;
    f.ClockSource.OnChange();
    EXPECT_EQ(f.GetLowFuses(), "10111111");
}

TEST(Mega83163, ATmega323SecondByteShowsJtagOcdAndEesave) {
    TSelectedFrame selected("ATmega323");
    auto& f = selected.As<TMega83163FuseFrame>();
    EXPECT_TRUE(f.EESAVE.Visible && f.JTAGEN.Visible && f.OCDEN.Visible);
    EXPECT_FALSE(f.EESAVE.Checked || f.JTAGEN.Checked || f.OCDEN.Checked);
    // The boxes are checked for 0: G is OCDEN, Z is JTAGEN and Q is EESAVE. P and O at 1 give boot
    // size item 0, and N=0 gives reset vector item 1.
    f.ShowExtFuses("01110110"); // G=0 Z=1 Q=0 P=1 O=1 N=0
    EXPECT_TRUE(f.OCDEN.Checked);
    EXPECT_FALSE(f.JTAGEN.Checked);
    EXPECT_TRUE(f.EESAVE.Checked);
    EXPECT_EQ(f.BootSize.ItemIndex, 0);
    EXPECT_EQ(f.ResetVector.ItemIndex, 1);
    EXPECT_EQ(f.GetExtFuses(), "01110110");
}

TEST(Mega83163, ATmega161HasNoBootSize) {
    TSelectedFrame selected("ATmega161");
    auto& f = selected.As<TMega83163FuseFrame>();
    EXPECT_FALSE(f.BootSize.Visible);
    // This device has N in its low byte, so the reset vector must work without a second map, while
    // the missing O and P keep the boot size hidden.
    EXPECT_TRUE(f.ResetVector.Enabled); // N in "1N0IHCBA"
    EXPECT_THAT(f.CKSEL.Items, ElementsAre("CKSEL0", "CKSEL1", "CKSEL2"));
    EXPECT_EQ(f.GetLowFuses(), "11011010");
}

// Three bit pairs are decoded independently: U and T for the lock mode, W and V for BootBLockB0, Y
// and X for BootBlockB1. In "11101011" X=0 and V=0, so both boot selectors show item 1.
TEST(Mega83163, LockAndBootLockSelectors) {
    const struct {
        const char* Value;
        int Start;
        int Lock;
        int B0;
        int B1;
        std::uint8_t Byte;
    } cases[] = {
        {"11111111", 2, 0, 0, 0, 0xFF}, {"11111110", 0, 1, 0, 0, 0xFE},
        {"11111100", 0, 2, 0, 0, 0xFC}, {"11111101", 2, 2, 0, 0, 0xFC},
        {"11110011", 0, 0, 2, 0, 0xF3}, {"11011111", 0, 0, 0, 3, 0xDF},
        {"11101011", 0, 0, 1, 1, 0xEB},
    };
    for (const auto& c : cases) {
        // A new frame for each row keeps the boot selectors of one row from leaking into the next;
        // the lock selector alone gets a chosen start.
        TMega83163FuseFrame f;
        f.SecuritySelector.ItemIndex = c.Start;
        f.SetLockBits("11YXWVUT", c.Value);
        EXPECT_EQ(f.SecuritySelector.ItemIndex, c.Lock) << c.Value;
        EXPECT_EQ(f.BootBLockB0.ItemIndex, c.B0) << c.Value;
        EXPECT_EQ(f.BootBlockB1.ItemIndex, c.B1) << c.Value;
        EXPECT_EQ(f.GetLockBits(), c.Byte) << c.Value;
    }
}

} // namespace
} // namespace zel
