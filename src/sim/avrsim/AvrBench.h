#pragma once
// The programmer firmware on a simulated ATmega328P (libsimavr): its UART behind a
// pseudo-terminal, its SPI port and its RESET, SCK and MOSI pins wired to a simulated target
// chip (TSimIspTarget), MISO driven back from the chip. The hardware SPI port and SCK driven
// by hand both reach the same chip.
//
// Single-threaded: Run() steps the AVR and moves bytes between the pseudo-terminal and the
// UART. The AVR runs as fast as the host allows; the target's write times count in its
// cycles (16 per microsecond), so the firmware waits them exactly as on the bench.

#include "sim/SimIspTarget.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <simavr/sim_avr.h>

namespace zel::sim {

class TAvrBench {
public:
    // Loads the firmware ELF; raises std::runtime_error when it cannot.
    TAvrBench(const std::string& elfPath, TSimIspTarget& target);
    ~TAvrBench();
    TAvrBench(const TAvrBench&) = delete;
    TAvrBench& operator=(const TAvrBench&) = delete;

    // Opens the pseudo-terminal; raises std::system_error when the system refuses.
    void OpenPty();
    const std::string& SlavePath() const { return slavePath_; }

    // Runs until `stopFd` becomes readable or reaches end of file (-1: forever), or the AVR
    // stops; returns false when the AVR crashed.
    bool Run(int stopFd = -1);
    // Runs `cycles` cycles of the AVR (for tests without a pseudo-terminal).
    bool RunCycles(std::uint64_t cycles);

    // Bytes for the UART, and bytes the firmware sent, for tests without a pseudo-terminal.
    void Send(std::uint8_t byte) { toAvr_.push_back(byte); }
    std::deque<std::uint8_t>& Received() { return fromAvr_; }

    std::int64_t NowMicroseconds() const;
    bool LedOn() const;

private:
    static void OnUartOutput(avr_irq_t* irq, std::uint32_t value, void* param);
    static void OnXon(avr_irq_t* irq, std::uint32_t value, void* param);
    static void OnXoff(avr_irq_t* irq, std::uint32_t value, void* param);
    static void OnSpdrWrite(avr_t* avr, avr_io_addr_t addr, std::uint8_t value, void* param);
    static avr_cycle_count_t OnSpiDone(avr_t* avr, avr_cycle_count_t when, void* param);
    static void OnPin(avr_irq_t* irq, std::uint32_t value, void* param);
    static void OnDirection(avr_irq_t* irq, std::uint32_t value, void* param);

    void FeedUart();
    void PumpPty();
    void UpdatePins();

    TSimIspTarget& target_;
    TSimIspBitPort bits_;
    avr_t* avr_ = nullptr;
    avr_irq_t* uartIn_ = nullptr;
    avr_irq_t* spiIn_ = nullptr;
    avr_irq_t* miso_ = nullptr;
    bool xoff_ = false;
    std::uint8_t port_ = 0; // PORTB and DDRB as the pin hooks report them
    std::uint8_t ddr_ = 0;
    std::uint8_t spiOut_ = 0;
    std::deque<std::uint8_t> toAvr_;
    std::deque<std::uint8_t> fromAvr_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

} // namespace zel::sim
