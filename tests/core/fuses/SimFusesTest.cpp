// Fuses read from and programmed into the simulated chip through the parallel driver, in
// the steps the main window takes: what the chip holds shows in the right controls, and a
// changed control writes the expected byte.

#include "common/FuseTestSupport.h"

#include "base/Clock.h"
#include "common/TestContext.h"
#include "fuses/MapFuseFrame.h"
#include "fuses/Mega103FuseFrame.h"
#include "fuses/Mega83163FuseFrame.h"
#include "fuses/S8535Tiny22FuseFrame.h"
#include "fuses/Tiny1011FuseFrame.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SmartParallel.h"
#include "settings/ISPSettings.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

class SimFusesTest : public ::testing::Test {
protected:
    SimFusesTest() { OnVirtualTime(context, clock); }

    void Select(const std::string& name) {
        device = &fusetest::Device(name);
        board = sim::TSimBoard::ForDevice(*device);
        context.SetLptDriver(std::make_unique<sim::TSimParallelPort>(clock, *board));
        programmer = context.Hardware.CreateHardware(0);
        programmer->SetDevice(*device);
        programmer->SetUIService(&selected.UI);
        programmer->SetSettings(&settings);
        ASSERT_TRUE(programmer->Connect());
        selected.Frame = CreateFuseFrame(*device, selected.UI);
        ShowDeviceDefaults(*selected.Frame, *device, mask);
    }

    bool Has(TDeviceCapabilities flag) const { return device->HasCapability(mask, flag); }

    // Read Fuses and Read Lock Bits.
    void ReadFuses() {
        TBaseFuseForm& frame = *selected.Frame;
        if (Has(dcReadFuses))
            frame.ShowLowFuses(ByteToBits(programmer->ReadFuseByte(false)));
        if (Has(dcHighFuses))
            frame.ShowHighFuses(ByteToBits(programmer->ReadHighFuseByte()));
        if (Has(dcExtFuses))
            frame.ShowExtFuses(ByteToBits(programmer->ReadFuseByte(true)));
        if (Has(dcReadLockBits))
            frame.ShowLockBits(ByteToBits(programmer->ReadLockByte()),
                               device->FindOptions(mask)->LockBits->ReadMap);
    }

    // Program Fuses.
    void ProgramFuses() {
        TBaseFuseForm& frame = *selected.Frame;
        if (Has(dcWriteFuses))
            programmer->WriteFuses(BitsToByte(frame.GetLowFuses()), false);
        if (Has(dcHighFuses))
            programmer->WriteHighFuses(BitsToByte(frame.GetHighFuses()));
        if (Has(dcExtFuses))
            programmer->WriteFuses(BitsToByte(frame.GetExtFuses()), true);
    }

    sim::TSimChip& Chip() { return board->Chip(); }

    template <class T> T& Frame() { return selected.As<T>(); }

    static void Choose(TComboBox& combo, int item) {
        combo.ItemIndex = item;
        combo.OnChange();
    }
    static void Choose(TRadioGroup& group, int item) {
        group.ItemIndex = item;
        group.OnClick();
    }

    const THardwareMask mask = fusetest::kProgrammerMask;
    TVirtualClock clock;
    TISPSettings settings;
    const TDevice* device = nullptr;
    std::unique_ptr<sim::TSimBoard> board;
    TSessionContext context; // after the board its kit is on
    std::unique_ptr<TISPProgrammer> programmer;
    fusetest::TSelectedFrame selected{"AT90S8515"}; // replaced by Select
};

TEST_F(SimFusesTest, ATmega8ClockSourceAndLockBits) {
    Select("ATmega8");
    programmer->WriteFuses(0xE4, false); // internal RC 8 MHz
    programmer->WriteHighFuses(0xD1);    // EESAVE programmed
    programmer->WriteLockBits(0xF3);     // BLB0 mode 3
    ReadFuses();
    auto& f = Frame<TMapFuseFrame>();
    EXPECT_EQ(f.ClockSource.ItemIndex, 4);
    EXPECT_TRUE(fusebits::IsChecked(
        f.GeneralOptions,
        fusebits::FindItem(f.GeneralOptions,
                           "EEPROM memory is preserved after Chip Erase (EESAVE)")));
    EXPECT_EQ(f.BootBlockB0.ItemIndex, 2);
    Choose(f.ClockSource, 1);
    ProgramFuses();
    EXPECT_EQ(Chip().LowFuse(), 0xE1);
    EXPECT_EQ(Chip().HighFuse(), 0xD1);
    EXPECT_EQ(f.GetLockBits(), 0xF3);
}

TEST_F(SimFusesTest, ATtiny13ClockSourceAndLockMode) {
    Select("ATtiny13");
    programmer->WriteFuses(0x69, false); // 4.8 MHz
    ReadFuses();
    auto& f = Frame<TMapFuseFrame>();
    EXPECT_EQ(f.ClockSource.ItemIndex, 1);
    Choose(f.ClockSource, 2);
    ProgramFuses();
    EXPECT_EQ(Chip().LowFuse(), 0x6A);
    EXPECT_EQ(Chip().HighFuse(), 0xFF);
    Choose(f.LB, 1);
    programmer->WriteLockBits(f.GetLockBits());
    EXPECT_EQ(Chip().LockByte(), 0xFE) << "no bits the device does not have";
    f.LB.ItemIndex = 0;
    ReadFuses();
    EXPECT_EQ(f.LB.ItemIndex, 1);
}

TEST_F(SimFusesTest, ATtiny12ClockSource) {
    Select("ATtiny12");
    programmer->WriteFuses(0x57, false);
    ReadFuses();
    auto& f = Frame<TTiny1011FuseFrame>();
    EXPECT_EQ(f.ClockSource.ItemIndex, 7);
    EXPECT_TRUE(f.SPIEN.Checked);
    Choose(f.ClockSource, 2);
    ProgramFuses();
    EXPECT_EQ(Chip().LowFuse(), 0x52);
}

TEST_F(SimFusesTest, AT90S2333ClockSource) {
    Select("AT90S2333");
    ReadFuses();
    auto& f = Frame<TTiny2FuseFrame>();
    Choose(f.ClockSource, 5);
    ProgramFuses();
    EXPECT_EQ(Chip().LowFuse(), 0xBD);
    programmer->WriteFuses(0xB3, false); // brown-out enabled, CKSEL 011
    ReadFuses();
    EXPECT_EQ(f.BrownOut.ItemIndex, 1);
    EXPECT_EQ(f.ClockSource.ItemIndex, 3);
}

TEST_F(SimFusesTest, ATmega103StartupTime) {
    Select("ATmega103");
    programmer->WriteFuses(0xB6, false); // EESAVE programmed, SUT 10
    ReadFuses();
    auto& f = Frame<TMega103FuseFrame>();
    EXPECT_EQ(f.EESAVE.ItemIndex, 1);
    EXPECT_EQ(f.Startup.ItemIndex, 2);
    Choose(f.Startup, 1);
    Choose(f.EESAVE, 0);
    ProgramFuses();
    EXPECT_EQ(Chip().LowFuse(), 0xBD);
}

TEST_F(SimFusesTest, AT90S8535FastStart) {
    Select("AT90S8535");
    ReadFuses();
    auto& f = Frame<TS8535Tiny22FuseFrame>();
    EXPECT_EQ(f.FSTRT.ItemIndex, 0);
    Choose(f.FSTRT, 1);
    ProgramFuses();
    EXPECT_EQ(Chip().LowFuse(), 0xBE);
    f.FSTRT.ItemIndex = 0;
    ReadFuses();
    EXPECT_EQ(f.FSTRT.ItemIndex, 1);
}

TEST_F(SimFusesTest, ATmega163BothFuseBytes) {
    Select("ATmega163");
    programmer->WriteFuses(0xBA, false); // brown-out enabled, CKSEL 1010
    programmer->WriteFuses(0xFA, true);  // BOOTSZ 01, BOOTRST programmed
    ReadFuses();
    auto& f = Frame<TMega83163FuseFrame>();
    EXPECT_EQ(f.BrownOut.ItemIndex, 1);
    EXPECT_EQ(f.ClockSource.ItemIndex, 10);
    EXPECT_EQ(f.BootSize.ItemIndex, 2);
    EXPECT_EQ(f.ResetVector.ItemIndex, 1);
    EXPECT_TRUE(f.BootSize.Visible && f.ResetVector.Enabled);
    Choose(f.ClockSource, 2);
    Choose(f.BootSize, 0);
    ProgramFuses();
    EXPECT_EQ(Chip().LowFuse(), 0xB2);
    EXPECT_EQ(Chip().ExtFuse(), 0xFE);
}

} // namespace
} // namespace zel
