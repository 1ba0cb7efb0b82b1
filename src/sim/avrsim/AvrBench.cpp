#include "sim/avrsim/AvrBench.h"

#include "sim/SimPtyServer.h"

#include <simavr/avr_ioport.h>
#include <simavr/avr_spi.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_io.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace zel::sim {

namespace {

constexpr std::uint32_t CpuHz = 16000000;
// The SPI registers of the ATmega328P (data space addresses).
constexpr avr_io_addr_t Spcr = 0x4C, Spsr = 0x4D, Spdr = 0x4E;
constexpr std::uint8_t Spe = 0x40, Mstr = 0x10, Spif = 0x80, Spi2x = 0x01;
constexpr int ResetPin = 2, MosiPin = 3, MisoPin = 4, SckPin = 5, LedPin = 1;
// Cycles between looks at the pseudo-terminal: 125 us of AVR time, under one byte at
// 115200 baud, so the UART never waits for the host side.
constexpr std::uint64_t PumpCycles = 2000;

// simavr reports on standard output; keep that free for the pseudo-terminal's path.
void QuietLogger(avr_t*, const int level, const char* format, va_list ap) {
    if (level <= LOG_WARNING)
        std::vfprintf(stderr, format, ap);
}

// simavr's peripherals print while they are set up: that goes to standard error.
class TStdoutToStderr {
public:
    TStdoutToStderr() {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~TStdoutToStderr() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
        }
    }
    TStdoutToStderr(const TStdoutToStderr&) = delete;
    TStdoutToStderr& operator=(const TStdoutToStderr&) = delete;

private:
    int saved_ = -1;
};

avr_irq_t* Irq(avr_t* avr, std::uint32_t ctl, int index) {
    avr_irq_t* irq = avr_io_getirq(avr, ctl, index);
    if (irq == nullptr)
        throw std::runtime_error("simavr: the ATmega328P lacks the peripheral " +
                                 std::to_string(ctl & 0xFF) + " irq " + std::to_string(index));
    return irq;
}

} // namespace

TAvrBench::TAvrBench(const std::string& elfPath, TSimIspTarget& target)
    : target_(target), bits_(target) {
    avr_global_logger_set(QuietLogger);
    elf_firmware_t firmware{};
    TStdoutToStderr quiet;
    if (elf_read_firmware(elfPath.c_str(), &firmware) != 0)
        throw std::runtime_error("cannot read the firmware " + elfPath);
    avr_ = avr_make_mcu_by_name("atmega328p");
    if (avr_ == nullptr)
        throw std::runtime_error("simavr knows no ATmega328P");
    avr_init(avr_);
    avr_->frequency = CpuHz;
    avr_load_firmware(avr_, &firmware);
    avr_->frequency = CpuHz; // the ELF may carry none

    std::uint32_t flags = 0;
    avr_ioctl(avr_, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~std::uint32_t(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
    avr_ioctl(avr_, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);

    uartIn_ = Irq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    avr_irq_register_notify(Irq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), OnUartOutput,
                            this);
    avr_irq_register_notify(Irq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON), OnXon, this);
    avr_irq_register_notify(Irq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF), OnXoff, this);
    spiIn_ = Irq(avr_, AVR_IOCTL_SPI_GETIRQ(0), SPI_IRQ_INPUT);
    // simavr 1.6 gives every SPI byte 100 us whatever the rate; the bench takes over the
    // data register's writes so that a byte takes the time of the rate the firmware chose.
    // Reads of the register, and the flag, stay simavr's.
    auto& spdrWrite = avr_->io[AVR_DATA_TO_IO(Spdr)].w;
    spdrWrite.c = OnSpdrWrite;
    spdrWrite.param = this;
    for (int pin : {ResetPin, MosiPin, SckPin})
        avr_irq_register_notify(Irq(avr_, AVR_IOCTL_IOPORT_GETIRQ('B'), pin), OnPin, this);
    avr_irq_register_notify(Irq(avr_, AVR_IOCTL_IOPORT_GETIRQ('B'), IOPORT_IRQ_DIRECTION_ALL),
                            OnDirection, this);
    miso_ = Irq(avr_, AVR_IOCTL_IOPORT_GETIRQ('B'), MisoPin);
    avr_raise_irq(miso_, 1);
}

TAvrBench::~TAvrBench() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    if (avr_ != nullptr) {
        avr_terminate(avr_);
        std::free(avr_);
    }
}

void TAvrBench::OpenPty() {
    TRawPseudoTerminal pty = OpenRawPseudoTerminal();
    master_ = pty.Master;
    slave_ = pty.Slave;
    slavePath_ = std::move(pty.SlavePath);
}

std::int64_t TAvrBench::NowMicroseconds() const {
    return static_cast<std::int64_t>(avr_->cycle / (CpuHz / 1000000));
}

bool TAvrBench::LedOn() const {
    avr_ioport_state_t state{};
    avr_ioctl(avr_, AVR_IOCTL_IOPORT_GETSTATE('B'), &state);
    return ((state.ddr >> LedPin) & 1) != 0 && ((state.port >> LedPin) & 1) != 0;
}

void TAvrBench::OnUartOutput(avr_irq_t*, std::uint32_t value, void* param) {
    static_cast<TAvrBench*>(param)->fromAvr_.push_back(static_cast<std::uint8_t>(value));
}

void TAvrBench::OnXon(avr_irq_t*, std::uint32_t, void* param) {
    auto* self = static_cast<TAvrBench*>(param);
    self->xoff_ = false;
}

void TAvrBench::OnXoff(avr_irq_t*, std::uint32_t, void* param) {
    static_cast<TAvrBench*>(param)->xoff_ = true;
}

void TAvrBench::OnSpdrWrite(avr_t* avr, avr_io_addr_t addr, std::uint8_t value, void* param) {
    auto* self = static_cast<TAvrBench*>(param);
    avr->data[addr] = value;
    const std::uint8_t spcr = avr->data[Spcr];
    if ((spcr & Spe) == 0 || (spcr & Mstr) == 0)
        return;
    avr->data[Spsr] &= static_cast<std::uint8_t>(~Spif);
    self->spiOut_ = value;
    static constexpr std::uint32_t Dividers[4] = {4, 16, 64, 128};
    std::uint32_t divider = Dividers[spcr & 3];
    if ((avr->data[Spsr] & Spi2x) != 0)
        divider /= 2;
    avr_cycle_timer_register(avr, 8 * divider, OnSpiDone, self);
}

avr_cycle_count_t TAvrBench::OnSpiDone(avr_t*, avr_cycle_count_t, void* param) {
    auto* self = static_cast<TAvrBench*>(param);
    const std::uint8_t answer = self->target_.Transfer(self->spiOut_, self->NowMicroseconds());
    avr_raise_irq(self->spiIn_, answer);
    return 0;
}

void TAvrBench::OnPin(avr_irq_t* irq, std::uint32_t value, void* param) {
    auto* self = static_cast<TAvrBench*>(param);
    const auto mask = static_cast<std::uint8_t>(1u << irq->irq);
    self->port_ =
        static_cast<std::uint8_t>((value & 1) != 0 ? self->port_ | mask : self->port_ & ~mask);
    self->UpdatePins();
}

void TAvrBench::OnDirection(avr_irq_t*, std::uint32_t value, void* param) {
    auto* self = static_cast<TAvrBench*>(param);
    self->ddr_ = static_cast<std::uint8_t>(value);
    self->UpdatePins();
}

// The register state is not yet the new one while simavr calls the hooks of a write, so the
// levels come from the values the hooks are given.
void TAvrBench::UpdatePins() {
    auto level = [&](int pin) { return ((ddr_ & port_) >> pin & 1) != 0; };
    const std::int64_t now = NowMicroseconds();
    // An undriven RESET is pulled up on the target.
    const bool resetLow = ((ddr_ >> ResetPin) & 1) != 0 && !level(ResetPin);
    if (resetLow != target_.InReset())
        bits_.SetReset(resetLow, now);
    bits_.SetMosi(level(MosiPin));
    bits_.SetSck(level(SckPin), now);
    // simavr copies every PORTB write into the pin levels, the MISO pull-up included; the
    // target's level goes back on top after each write (SCK is the last pin of the write).
    avr_raise_irq(miso_, bits_.Miso() ? 1 : 0);
}

void TAvrBench::FeedUart() {
    while (!xoff_ && !toAvr_.empty()) {
        const std::uint8_t byte = toAvr_.front();
        toAvr_.pop_front();
        avr_raise_irq(uartIn_, byte);
    }
}

void TAvrBench::PumpPty() {
    if (master_ < 0)
        return;
    if (toAvr_.size() < 256) {
        std::uint8_t buffer[256];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n; ++i)
            toAvr_.push_back(buffer[i]);
    }
    while (!fromAvr_.empty()) {
        std::uint8_t buffer[256];
        std::size_t n = 0;
        while (n < sizeof buffer && !fromAvr_.empty()) {
            buffer[n++] = fromAvr_.front();
            fromAvr_.pop_front();
        }
        std::size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(master_, buffer + done, n - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0 && errno == EAGAIN) {
                pollfd p{master_, POLLOUT, 0};
                if (::poll(&p, 1, 2000) <= 0)
                    return; // nobody reads: the answer is lost, as on a wire
                continue;
            }
            if (w <= 0)
                return;
            done += static_cast<std::size_t>(w);
        }
    }
}

bool TAvrBench::RunCycles(std::uint64_t cycles) {
    const std::uint64_t end = avr_->cycle + cycles;
    while (avr_->cycle < end) {
        FeedUart();
        const int state = avr_run(avr_);
        if (state == cpu_Done || state == cpu_Crashed)
            return state == cpu_Done;
    }
    return true;
}

bool TAvrBench::Run(int stopFd) {
    for (;;) {
        if (stopFd >= 0) {
            pollfd p{stopFd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) {
                char buffer[256];
                if (::read(stopFd, buffer, sizeof buffer) <= 0)
                    return true; // end of file: the caller is gone
            }
        }
        PumpPty();
        if (!RunCycles(PumpCycles))
            return false;
        const int state = avr_->state;
        if (state == cpu_Done || state == cpu_Crashed)
            return state == cpu_Done;
    }
}

} // namespace zel::sim
