// The byte operations of the parallel kit: the default is the link's pin sequence, call for
// call; the simulated port's one-step bytes leave everything as that sequence does.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/isperrors.h"
#include "buffers/HexList.h"
#include "common/ScriptedUIService.h"
#include "common/TestContext.h"
#include "devices/DeviceObj.h"
#include "programmer/LptDriverKit.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartParallel.h"
#include "settings/ISPSettings.h"
#include "sim/SimBoard.h"
#include "sim/SimFaults.h"
#include "sim/SimParallelPort.h"

namespace zel {
namespace {

using Trace = std::vector<std::string>;

// Forwards to the simulated port and counts the pin calls. With byteSteps off it keeps the
// kit's default byte operations, so every byte goes through the port's pins; a trace, when
// given, gets each pin call with its level.
class TForwardingKit final : public ILptDriverKit {
public:
    TForwardingKit(std::unique_ptr<sim::TSimParallelPort> port, bool byteSteps)
        : port_(std::move(port)), byteSteps_(byteSteps) {}

    void Open() override { port_->Open(); }
    void Close() override { port_->Close(); }
    bool IsOpen() const override { return port_->IsOpen(); }
    int PortCount() const override { return port_->PortCount(); }
    void SelectPort(int number) override { port_->SelectPort(number); }
    std::uint16_t BaseAddress() const override { return port_->BaseAddress(); }
    bool GetPin(int pin) override {
        ++PinCalls;
        const bool level = port_->GetPin(pin);
        if (Log)
            Log->push_back("get " + std::to_string(pin) + (level ? " 1" : " 0"));
        return level;
    }
    void SetPin(int pin, bool level) override {
        ++PinCalls;
        if (Log)
            Log->push_back("set " + std::to_string(pin) + (level ? " 1" : " 0"));
        port_->SetPin(pin, level);
    }
    std::uint8_t ReadEcr() override { return port_->ReadEcr(); }
    void WriteEcr(std::uint8_t value) override { port_->WriteEcr(value); }
    std::optional<std::uint8_t> SendBits(std::uint8_t value, IClock& clock) override {
        return byteSteps_ ? port_->SendBits(value, clock) : ILptDriverKit::SendBits(value, clock);
    }
    std::optional<std::uint8_t> ReceiveBits(int pollLimit) override {
        return byteSteps_ ? port_->ReceiveBits(pollLimit) : ILptDriverKit::ReceiveBits(pollLimit);
    }

    sim::TSimParallelPort& Port() { return *port_; }
    long PinCalls = 0;
    Trace* Log = nullptr;

private:
    std::unique_ptr<sim::TSimParallelPort> port_;
    bool byteSteps_;
};

// The virtual clock, noting each counter read in a trace.
class TTracedClock final : public IClock {
public:
    TTracedClock(TVirtualClock& clock, Trace& log) : clock_(clock), log_(log) {}
    std::uint32_t TickCount() override { return clock_.TickCount(); }
    std::int64_t PerformanceCounter() override {
        log_.push_back("counter");
        return clock_.PerformanceCounter();
    }
    std::int64_t PerformanceFrequency() override { return clock_.PerformanceFrequency(); }
    void Sleep(std::uint32_t ms) override { clock_.Sleep(ms); }
    void BusyWaitMicroseconds(std::uint32_t us) override { clock_.BusyWaitMicroseconds(us); }

private:
    TVirtualClock& clock_;
    Trace& log_;
};

// The parallel driver on a simulated board of its own, the way the sessions wire it.
struct TRig {
    TRig(const std::string& deviceName, const std::string& faults, bool byteSteps) {
        OnVirtualTime(context, clock);
        device = DeviceCatalogue().FindDevice(deviceName, 4);
        board = sim::TSimBoard::ForDevice(*device, sim::ParseSimFaults(faults));
        board->KeepLog();
        auto owned = std::make_unique<TForwardingKit>(
            std::make_unique<sim::TSimParallelPort>(clock, *board), byteSteps);
        kit = owned.get();
        context.SetLptDriver(std::move(owned));
        context.Link.LinkMode = 0;
        context.Link.SckSpeed = 0;
        owner = context.Hardware.CreateHardware(0);
        driver = dynamic_cast<TSmartParallel*>(owner.get());
        driver->SetDevice(*device);
        driver->SetUIService(&ui);
        driver->SetSettings(&settings);
        driver->SetOnProgress([this](int p, int m) {
            events.push_back("progress " + std::to_string(p) + "/" + std::to_string(m));
        });
        driver->SetOnStatusLine([this](const std::string& line) { events.push_back(line); });
    }

    // Runs one operation; a failure is noted and the session goes on.
    template <class F> void Step(const std::string& name, F&& op) {
        events.push_back(name);
        try {
            op();
        } catch (const std::exception& e) {
            events.push_back(std::string("failed: ") + e.what());
        }
    }

    TVirtualClock clock;
    const TDevice* device = nullptr;
    std::unique_ptr<sim::TSimBoard> board;
    TSessionContext context;
    TForwardingKit* kit = nullptr;
    std::unique_ptr<TISPProgrammer> owner;
    TSmartParallel* driver = nullptr;
    TScriptedUIService ui;
    TISPSettings settings;
    Trace events;
};

// Connects, programs, verifies and reads back both memories, and reads the signature and
// the fuses: every command kind of the link, with the data near the 64 KiB and 128 KiB
// boundaries where the device has them.
void RunSession(TRig& rig, THexList& flash, THexList& eeprom, THexList& back) {
    TSmartParallel& d = *rig.driver;
    const auto flashSize = std::uint32_t(rig.device->FlashSize);
    flash.SetSize(flashSize);
    for (std::uint32_t a : {0u, 0xFF00u, 0x1FF00u, flashSize - 0x200})
        for (std::uint32_t i = 0; i < 0x200 && a + i < flashSize; ++i)
            flash.SetValue(a + i, std::uint8_t((a + i) * 13 % 255));
    eeprom.SetSize(std::uint32_t(rig.device->EepromSize));
    for (std::uint32_t i = 0; i < 40; ++i)
        eeprom.SetValue(i * 3, std::uint8_t(i + 1));
    rig.Step("connect", [&] { d.Connect(); });
    rig.Step("erase", [&] { d.EraseChip(); });
    rig.Step("program flash", [&] { d.ProgramFlash(flash); });
    rig.Step("verify flash", [&] { d.VerifyFlash(flash, false); });
    rig.Step("program eeprom", [&] { d.ProgramEEPROM(eeprom); });
    rig.Step("read eeprom", [&] { d.ReadEEPROM(eeprom); });
    const auto read = [&](const std::string& name, auto op) {
        rig.Step(name, [&] { rig.events.push_back(std::to_string(op())); });
    };
    read("low fuse", [&] { return d.ReadFuseByte(false); });
    read("high fuse", [&] { return d.ReadHighFuseByte(); }); // none on the oldest parts
    read("lock", [&] { return d.ReadLockByte(); });
    rig.Step("signature", [&] {
        std::string signature;
        d.ReadSignature(signature);
        rig.events.push_back(signature);
    });
    back.SetSize(flashSize);
    rig.Step("read flash", [&] { d.ReadFlash(back); });
    rig.Step("leave", [&] { d.LeaveProgMode(); });
}

std::vector<TProgStatus> Statuses(const THexList& image) {
    std::vector<TProgStatus> statuses;
    for (std::uint32_t a = 0; a < image.Size(); ++a)
        statuses.push_back(image.GetStatus(a));
    return statuses;
}

TEST(LptByteTest, OneStepBytesLeaveWhatThePinSequenceLeaves) {
    struct Case {
        const char* device;
        const char* faults;
    };
    // The faults that act inside a byte (garble, echo, stall), at a write, on the target,
    // and the real-time model, where the port keeps to the pins.
    const Case cases[] = {
        {"ATmega2560", ""},
        {"ATmega8", ""},
        {"AT90S8515", ""},
        {"ATmega8", "garble=40"},
        {"ATmega8", "bad-echo"},
        {"ATmega8", "stall=300"},
        {"ATmega8", "stall=12"},
        {"ATmega8", "verify-fail@2"},
        {"ATmega8", "bad-checksum@3"},
        {"ATmega8", "no-target"},
        {"ATmega8", "chip=ATmega16"},
        {"ATmega8", "realtime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.faults);
        TRig pins(c.device, c.faults, false);
        TRig steps(c.device, c.faults, true);
        THexList pinsFlash, pinsEeprom, pinsBack, stepsFlash, stepsEeprom, stepsBack;
        RunSession(pins, pinsFlash, pinsEeprom, pinsBack);
        RunSession(steps, stepsFlash, stepsEeprom, stepsBack);

        EXPECT_EQ(steps.events, pins.events);
        EXPECT_EQ(steps.clock.NowUs, pins.clock.NowUs);
        EXPECT_EQ(steps.board->Log().Received, pins.board->Log().Received);
        EXPECT_EQ(steps.board->Log().Sent, pins.board->Log().Sent);
        EXPECT_EQ(steps.board->Log().Commands, pins.board->Log().Commands);
        EXPECT_EQ(steps.board->SentCount(), pins.board->SentCount());
        EXPECT_EQ(steps.board->InProgMode(), pins.board->InProgMode());
        EXPECT_EQ(steps.board->AddressCounter(), pins.board->AddressCounter());
        EXPECT_EQ(steps.board->CommandState(), pins.board->CommandState());
        const auto& chip = steps.board->Chip();
        const auto& pinsChip = pins.board->Chip();
        EXPECT_TRUE(std::ranges::equal(chip.Flash(), pinsChip.Flash()));
        EXPECT_TRUE(std::ranges::equal(chip.Eeprom(), pinsChip.Eeprom()));
        EXPECT_EQ(chip.LowFuse(), pinsChip.LowFuse());
        EXPECT_TRUE(std::ranges::equal(stepsFlash.Values(), pinsFlash.Values()));
        EXPECT_EQ(Statuses(stepsFlash), Statuses(pinsFlash));
        EXPECT_TRUE(std::ranges::equal(stepsEeprom.Values(), pinsEeprom.Values()));
        EXPECT_TRUE(std::ranges::equal(stepsBack.Values(), pinsBack.Values()));
        for (int pin = 1; pin <= 17; ++pin) {
            EXPECT_EQ(steps.kit->Port().DrivenLevel(pin), pins.kit->Port().DrivenLevel(pin)) << pin;
            EXPECT_EQ(steps.kit->Port().GetPin(pin), pins.kit->Port().GetPin(pin)) << pin;
        }
        // The steps were taken: a byte costs the pins a handful of calls instead of dozens.
        // Without faults the session works, and the steps were taken: a byte costs the pins
        // a handful of calls instead of dozens.
        if (std::string(c.faults).empty()) {
            for (const std::string& e : steps.events)
                EXPECT_TRUE(!e.starts_with("failed") || e.ends_with("no such fuse byte")) << e;
            EXPECT_TRUE(std::ranges::equal(stepsBack.Values(), stepsFlash.Values()));
            EXPECT_LT(steps.kit->PinCalls * 5, pins.kit->PinCalls);
        }
    }
}

// Whatever the host left on enable, clock and data out, and whether the board listens or
// talks, a byte through the steps ends as the same byte through the pins.
TEST(LptByteTest, StepsMatchThePinsFromAnyLineState) {
    for (int lines = 0; lines < 8; ++lines) {
        SCOPED_TRACE(lines);
        TRig pins("ATmega8", "", false);
        TRig steps("ATmega8", "", true);
        pins.driver->Connect();
        steps.driver->Connect();
        const auto compare = [&](auto op) {
            for (TRig* rig : {&pins, &steps}) {
                rig->kit->SetPin(lpt::EnablePin, (lines & 1) != 0);
                rig->kit->SetPin(lpt::ClockPin, (lines & 2) != 0);
                rig->kit->SetPin(lpt::DataOutPin, (lines & 4) != 0);
            }
            EXPECT_EQ(op(*steps.kit, steps.clock), op(*pins.kit, pins.clock));
            EXPECT_EQ(steps.clock.NowUs, pins.clock.NowUs);
            EXPECT_EQ(steps.board->Log().Received, pins.board->Log().Received);
            EXPECT_EQ(steps.board->Log().Sent, pins.board->Log().Sent);
            for (int pin = 1; pin <= 17; ++pin) {
                EXPECT_EQ(steps.kit->Port().DrivenLevel(pin), pins.kit->Port().DrivenLevel(pin))
                    << pin;
                EXPECT_EQ(steps.kit->Port().GetPin(pin), pins.kit->Port().GetPin(pin)) << pin;
            }
        };
        const auto send = [](std::uint8_t value) {
            return
                [value](ILptDriverKit& kit, IClock& clock) { return kit.SendBits(value, clock); };
        };
        const auto receive = [](ILptDriverKit& kit, IClock&) { return kit.ReceiveBits(50); };
        compare(send('S'));  // listening: the board takes the command
        compare(receive);    // talking: the first character of the text
        compare(send(0x81)); // talking still: the board shifts its text out instead
        compare(receive);
        compare(receive);
    }
}

// The calls of one bit: host to board with its echo, board to host.
void SentBit(Trace& t, bool bit, bool echo) {
    t.insert(t.end(), {"set 17 0", "set 14 0", std::string("set 16 ") + (bit ? "1" : "0"),
                       "set 14 1", "get 10 0", std::string("get 11 ") + (echo ? "1" : "0"),
                       "set 14 0", "counter", "get 10 1"});
}

void ReceivedBit(Trace& t, bool bit) {
    t.insert(t.end(), {"get 10 1", "set 14 1", "get 10 0",
                       std::string("get 11 ") + (bit ? "1" : "0"), "set 14 0"});
}

TEST(LptByteTest, DefaultByteOperationsAreThePinSequence) {
    TRig rig("ATmega8", "", false);
    rig.driver->Connect();
    Trace trace;
    TTracedClock clock(rig.clock, trace);
    rig.kit->Log = &trace;
    ILptDriverKit& kit = *rig.kit;

    // 'S' asks for the identification text: eight bits out, most significant first, with
    // the board's echo pattern back.
    const std::uint8_t command = 'S';
    EXPECT_EQ(kit.SendBits(command, clock), std::optional<std::uint8_t>(0x2A));
    Trace expected;
    for (int bit = 7; bit >= 0; --bit)
        SentBit(expected, (command >> bit) & 1, (0x2A >> bit) & 1);
    EXPECT_EQ(trace, expected);

    trace.clear();
    const std::uint8_t first = std::uint8_t(rig.board->IdentificationText()[0]);
    EXPECT_EQ(kit.ReceiveBits(100), std::optional<std::uint8_t>(first));
    expected.clear();
    for (int bit = 7; bit >= 0; --bit)
        ReceivedBit(expected, (first >> bit) & 1);
    EXPECT_EQ(trace, expected);

    // Lines floating high: a sent bit waits out its polls of ready, a received one the
    // caller's limit.
    rig.board->Faults().NoBoard = true;
    trace.clear();
    EXPECT_EQ(kit.SendBits(0x80, clock), std::nullopt);
    expected = {"set 17 0", "set 14 0", "set 16 1", "set 14 1"};
    expected.insert(expected.end(), lpt::BitAckPolls, "get 10 1");
    EXPECT_EQ(trace, expected);

    trace.clear();
    rig.kit->SetPin(lpt::ClockPin, false);
    trace.clear();
    EXPECT_EQ(kit.ReceiveBits(3), std::nullopt);
    EXPECT_EQ(trace, (Trace{"get 10 1", "set 14 1", "get 10 1", "get 10 1", "get 10 1"}));
}

// Ready never comes back after a falling clock: the sent bit gives up once more than a
// second of the clock has passed, read by read.
TEST(LptByteTest, DefaultSendGivesUpAfterASecondWithoutReady) {
    class TReadyLowKit final : public ILptDriverKit {
    public:
        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }
        int PortCount() const override { return 1; }
        void SelectPort(int) override {}
        std::uint16_t BaseAddress() const override { return 0x378; }
        bool GetPin(int) override { return false; }
        void SetPin(int, bool) override {}
        std::uint8_t ReadEcr() override { return 0; }
        void WriteEcr(std::uint8_t) override {}
    } kit;
    TVirtualClock clock;
    EXPECT_EQ(kit.SendBits(0xFF, clock), std::nullopt);
    EXPECT_EQ(clock.NowUs, 1 + 1'000'001); // the start, then reads until one is past a second
}

} // namespace
} // namespace zel
