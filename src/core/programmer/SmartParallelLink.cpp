// The parallel link: the six lines, the byte transfer with its handshakes, the command
// protocol's reply codes, connecting, parameters and the port's extended control register.

#include <array>

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/isperrors.h"
#include "devices/DeviceObj.h"
#include "programmer/BoardCommands.h"
#include "programmer/DelayTimer.h"
#include "programmer/ProgrammerIds.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartParallel.h"
#include "settings/ISPSettings.h"
#include "ui/UIService.h"

namespace zel {

namespace {

// Speed code of the 'O' command per speed index; any other index sends 0.
constexpr std::array<std::uint8_t, 8> SpeedCodes = {0, 1, 3, 4, 6, 10, 100, 255};
// The same code as speed index 3; SendParameters(true) sends it whatever index is set.
constexpr std::uint8_t SlowSpeedCode = 4;

// Index 5 gives code 10; index 8 or above lies past the table and gives 0 instead of an
// out-of-range read.
std::uint8_t speedCode(std::uint8_t index) {
    return index < SpeedCodes.size() ? SpeedCodes[index] : 0;
}

// Performance-counter time since `start`, compared with `seconds`.
bool elapsedMoreThan(IClock& clock, std::int64_t start, std::int64_t seconds) {
    // Multiplying the limit avoids the rounding of an integer division: at 1,000,000 ticks a
    // second, a limit of 2 seconds is passed only above 2,000,000 ticks.
    return clock.PerformanceCounter() - start > seconds * clock.PerformanceFrequency();
}

} // namespace

TSmartParallel::TSmartParallel(TSessionContext& context) : TISPProgrammer(context) {
    HasOptions = true;
    HasInformation = true;
    Context.Link.ResetDelay = 20;
}

TSmartParallel::~TSmartParallel() = default;

// Null without a device as well, so callers test the result before they follow it.
const TDeviceOptions* TSmartParallel::Options() const {
    return Device ? Device->FindOptions(HardwareMask()) : nullptr;
}

bool TSmartParallel::Capable(TDeviceCapabilities flag) const {
    return Device && Device->HasCapability(HardwareMask(), flag);
}

// Polls the ready line for up to two seconds, then takes the direction from the data-in line: low
// means the programmer has data. A time-out throws, so a returned value means the ready line was
// seen high.
bool TSmartParallel::WaitReady() {
    auto& kit = Context.LptDriver();
    const std::int64_t start = Context.Clock().PerformanceCounter();
    for (;;) {
        if (elapsedMoreThan(Context.Clock(), start, 2))
            Fail(TimedOutMessage);
        // Keeps the program responding during the poll; message handlers can therefore run in the
        // middle of a byte transfer.
        Context.ProcessPendingMessages();
        if (kit.GetPin(ReadyPin))
            break;
    }
    return !kit.GetPin(DataInPin);
}

// The board must be listening. If it has data to send instead, the two sides disagree about where
// the command stands, and the byte is not sent.
void TSmartParallel::SendByte(std::uint8_t value) {
    if (WaitReady())
        Fail(TimedOutMessage);
    const auto echo = Context.LptDriver().SendBits(value, Context.Clock());
    if (!echo)
        Fail(TimedOutMessage);
    // While listening the programmer shifts back a fixed pattern instead of our bits.
    if (*echo != 0x2A)
        Fail(CommsFailedMessage);
}

void TSmartParallel::SendCommand(std::uint8_t value) {
    SendByte(value);
}

// The mirror of SendByte: the board must have data waiting, and a board that is listening counts
// as a communications failure.
std::uint8_t TSmartParallel::ReceiveByte() {
    if (!WaitReady())
        Fail(CommsFailedMessage);
    const auto byte = Context.LptDriver().ReceiveBits(ReadTimeout);
    if (!byte)
        Fail(CommsFailedMessage);
    return *byte;
}

// Ends a command. The board answers with a done reply, or with an error reply followed by one more
// byte that selects the exception.
void TSmartParallel::ReadAck() {
    WaitReady();
    const std::uint8_t reply = ReceiveByte();
    if (reply == board::ReplyDone)
        return;
    if (reply == board::ReplyError) {
        // Cleared before the error code is read, so that even if that read fails the next
        // CheckTarget enters programming mode again.
        InProgMode = false;
        switch (ReceiveByte()) {
        case board::ErrorChecksum:
            throw EBadCheckSum();
        case board::ErrorNoTarget:
            throw ETargetNotFound();
        case board::ErrorVerify:
            throw EVerifyError();
        default:
            break;
        }
    }
    // Reached by a reply that is neither done nor error, and by an error code without a case
    // above.
    Fail(CommsFailedMessage);
}

void TSmartParallel::QueryText(std::uint8_t command, int count, std::string& text) {
    text.clear();
    if (command != 0)
        SendCommand(command);
    for (int i = 0; i < count; ++i)
        text += static_cast<char>(ReceiveByte());
    ReadAck();
}

void TSmartParallel::RequestBlock(std::span<std::uint8_t> buffer, std::uint8_t command, int count,
                                  int offset) {
    // Checked before anything is sent, so a bad request leaves the link at a command boundary. The
    // sum is made in size_t after the sign checks, so it cannot overflow an int.
    if (offset < 0 || count < 0 || std::size_t(offset) + std::size_t(count) > buffer.size())
        throw Exception("Internal error: block read beyond its buffer");
    SendCommand(command);
    // Low byte first, unlike the address in SetAddress: a count of 300 (0x012C) goes out as 0x2C,
    // 0x01.
    SendByte(static_cast<std::uint8_t>(count & 0xFF));
    SendByte(static_cast<std::uint8_t>((count >> 8) & 0xFF));
}

void TSmartParallel::ReadBlock(std::span<std::uint8_t> buffer, std::uint8_t command, int count,
                               int offset) {
    RequestBlock(buffer, command, count, offset);
    for (int i = 0; i < count; ++i)
        buffer[std::size_t(offset + i)] = ReceiveByte();
    ReadAck();
}

std::uint8_t TSmartParallel::IspTransfer(std::uint8_t value) {
    SendCommand(board::IspByte);
    SendByte(value);
    const std::uint8_t back = ReceiveByte();
    ReadAck();
    return back;
}

// The command carries 16 address bits, high byte first, so 0x1234 goes out as 0x12, 0x34. A
// separate bank command covers what lies above them: bank 0 is selected before address 0, bank 1
// after address 0x10000, whose low 16 bits are 0. The bank command answers with one byte, which
// must be read although its value is not used.
void TSmartParallel::SetAddress(std::uint32_t address) {
    if (address == 0) {
        SendCommand(board::AddressBank);
        SendByte(0);
        ReceiveByte();
    }
    SendCommand(board::SetAddress);
    SendByte(static_cast<std::uint8_t>((address >> 8) & 0xFF));
    SendByte(static_cast<std::uint8_t>(address & 0xFF));
    ReadAck();
    if (address == 0x10000) {
        SendCommand(board::AddressBank);
        SendByte(1);
        ReceiveByte();
    }
}

// The four transfers make up one instruction, so their order is fixed: b = 1 sends 4D 00 01 FF.
// Each transfer is a complete command with its own reply.
void TSmartParallel::LoadExtendedAddress(std::uint8_t b) {
    IspTransfer(0x4D);
    IspTransfer(0x00);
    IspTransfer(b);
    IspTransfer(0xFF);
}

void TSmartParallel::WaitMicroseconds(std::uint32_t n) {
    IClock& clock = Context.Clock();
    // The timer is made on first use and made again when the context has been given another clock,
    // since it measures with the clock it was built for.
    if (!delay_ || !delay_->Times(clock))
        delay_.emplace(clock);
    delay_->WaitMicroseconds(n);
}

void TSmartParallel::GetExpectedId(std::string& text) const {
    text = AltEdition ? std::string(EditionIdentification) : std::string(BaseProductIdentification);
}

void TSmartParallel::GetFirmwareFamily(std::string& text) {
    text = AltEdition ? "divaro" : "tolvane";
}

void TSmartParallel::ReadProgrammerId(std::string& text) {
    QueryText(board::Identify, 9, text);
}

void TSmartParallel::Fail(const std::string& message) const {
    throw EISPException(message, false, {}, HardwareName);
}

void TSmartParallel::WrongProgrammer() {
    if (UIService)
        UIService->MessageDlg(WrongProgrammerText, TMsgDlgType::mtWarning, mbOK);
    Fail("ISP is not responding, check your communications settings");
}

// Opens the port, resets the board, checks its identification and firmware, and sends the
// parameters. A device must already be selected, because SendParameters fails without one. The
// settings are loaded before PortIndex is checked and used.
bool TSmartParallel::Connect() {
    LinkInterrupted = false;
    auto& kit = Context.LptDriver();
    kit.Open();
    if (!kit.IsOpen())
        throw EISPException("LPT port not found or in use by another program", false,
                            kit.FailureHint(), HardwareName);
    LoadSettings();
    InProgMode = false;
    // SelectPort is given 1 to 3, so a stored index above 2 falls back to the first port.
    if (PortIndex > 2)
        PortIndex = 0;
    kit.SelectPort(PortIndex + 1);
    if (kit.BaseAddress() == 0)
        throw EBadPort();

    // All lines go low first, then the eight data lines (pins 2 to 9) go high, so the reset below
    // starts from a known state whatever used the port before.
    for (int pin = 1; pin <= 17; ++pin)
        kit.SetPin(pin, false);
    for (int pin = 2; pin <= 9; ++pin)
        kit.SetPin(pin, true);
    Context.Clock().Sleep(300);
    kit.SetPin(ClockPin, false);
    kit.SetPin(EnablePin, false);
    kit.SetPin(ResetPin, false);
    Context.Clock().Sleep(500);
    kit.SetPin(ResetPin, true);
    Context.Clock().Sleep(500);

    // Out of reset the programmer sends its identification text unasked.
    std::string id;
    // These bytes must be taken before any command: while the board has data to send, SendByte
    // refuses to send.
    for (int i = 0; i < 9; ++i)
        id += static_cast<char>(ReceiveByte());
    std::string expected;
    GetExpectedId(expected);
    if (id != expected && id != GenericIdentification)
        WrongProgrammer();

    CheckFirmware();
    SendParameters(false);
    // Set only once every step has succeeded; a failed Connect leaves the earlier value.
    Context.Link.LinkMode = 2;
    return true;
}

// Works on the lines alone and sends no command, so EnsureTarget can call it on a link that is
// stuck inside one. The lines must be set before the kit is closed.
void TSmartParallel::Disconnect() {
    auto& kit = Context.LptDriver();
    kit.SetPin(ResetPin, false);
    kit.SetPin(EnablePin, false);
    kit.Close();
    SaveSettings();
    InProgMode = false;
}

// A first answer equal to the required version is accepted at once. Otherwise at most four
// questions are asked: answers A, B, B end with B as the version, while A, B, C, D end as a link
// failure.
void TSmartParallel::CheckFirmware() {
    const auto version = [this] {
        SendCommand(board::FirmwareVersion);
        const std::uint8_t hi = ReceiveByte();
        const std::uint8_t lo = ReceiveByte();
        ReadAck();
        return std::uint16_t(hi << 8 | lo);
    };
    std::uint16_t last = version();
    if (last == RequiredFirmware())
        return;
    // One garbled byte must not send the user to the update wizard: the version is what two
    // answers in a row agree on, and answers that never agree are a link failure.
    for (int asked = 1; asked < FirmwareVersionTries; ++asked) {
        const std::uint16_t again = version();
        if (again == last) {
            if (again != RequiredFirmware())
                throw EFirmwareMisMatch();
            return;
        }
        last = again;
    }
    Fail(CommsFailedMessage);
}

// Sends delays, reset delay and options as three commands, each with its own reply. Slow
// operations call it with true before their command and with false afterwards to restore the
// chosen speed.
void TSmartParallel::SendParameters(bool slow) {
    if (!Device)
        Fail("Internal error: no device selected");
    // The additions below set separate bits: mode becomes 0x14 or 0x15, and option reaches 14 when
    // all three capabilities are present.
    std::uint8_t mode = 0x14;
    if (Capable(dcSetupModeBit))
        mode += 1;
    std::uint8_t option = 0;
    if (Capable(dcSetupOption1))
        option += 2;
    if (Capable(dcEepromPaged))
        option += 4;
    if (Capable(dcSetupOption3))
        option += 8;
    const std::uint8_t speed = slow ? SlowSpeedCode : speedCode(Context.Link.SckSpeed);

    const auto low8 = [](std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    // A non-zero FlashTime or EepromTime overrides the device's own delay; 0 means no override.
    // Only the low byte of a device delay is sent, so 300 would go out as 44.
    const std::uint8_t flash = FlashTime != 0 ? FlashTime : low8(Device->FlashDelay);
    SendCommand(board::WriteDelays);
    SendByte(flash);
    SendByte(flash);
    SendByte(EepromTime != 0 ? EepromTime : low8(Device->EepromDelay));
    SendByte(low8(Device->EraseDelay));
    ReadAck();

    SendCommand(board::ResetDelay);
    SendByte(static_cast<std::uint8_t>(Context.Link.ResetDelay >> 8));
    SendByte(static_cast<std::uint8_t>(Context.Link.ResetDelay & 0xFF));
    ReadAck();

    SendCommand(board::ProgrammingOptions);
    SendByte(mode);
    SendByte(option);
    SendByte(speed);
    ReadAck();
}

void TSmartParallel::EnterProgMode() {
    SendCommand(board::EnterProgMode);
    ReadAck();
    // Set after the reply, so a refused or lost command does not count as programming mode.
    InProgMode = true;
}

void TSmartParallel::LeaveProgMode() {
    // A board left inside a command would take the leave as its data and never answer: nothing is
    // sent then; the reset of the next connect ends programming mode.
    if (InProgMode && !LinkInterrupted) {
        SendCommand(board::LeaveProgMode);
        ReadAck();
    }
    InProgMode = false;
}

// Nothing is thrown from here, because Streaming rethrows the cancel afterwards. The three named
// exceptions mean that ReadAck received a complete error reply, so the link stays usable; any
// other failure marks it broken.
void TSmartParallel::FinishCancelled(const std::function<void()>& rest) {
    try {
        rest();
        ReadAck();
    } catch (const EVerifyError&) {
        // An error reply ends the command too: the board is at a command boundary.
    } catch (const EBadCheckSum&) {
    } catch (const ETargetNotFound&) {
    } catch (const std::exception&) {
        LinkInterrupted = true;
    }
}

// Programming mode is entered before the signature is read, because ReadSignature calls
// EnsureTarget when InProgMode is false, and that would lead back here.
void TSmartParallel::CheckTarget() {
    if (!InProgMode)
        EnterProgMode();
    std::string signature;
    ReadSignature(signature);
    // An unknown signature only earns a second entry into programming mode, never an error.
    if (!Device->IsKnownSignature(signature)) {
        LeaveProgMode();
        EnterProgMode();
        ReadSignature(signature);
    }
}

// Device operations call this first. Connect already sends the parameters, so the two reconnecting
// paths go straight to CheckTarget.
void TSmartParallel::EnsureTarget() {
    if (LinkInterrupted) {
        // The board still waits for the rest of an abandoned command and would take our
        // bytes as its data; only a reset brings it back.
        LinkInterrupted = false;
        Disconnect();
        Connect();
        CheckTarget();
        return;
    }
    try {
        SendParameters(false);
        CheckTarget();
    } catch (const EISPException&) {
        // One reconnect only: a failure from here on travels to the caller.
        Disconnect();
        Connect();
        CheckTarget();
    }
}

// The old value is read before the new one is written, and RestoreEcr writes it back. Each call
// overwrites SavedEcr, so pair every call with a RestoreEcr.
void TSmartParallel::ApplyEcr() {
    auto& kit = Context.LptDriver();
    SavedEcr = kit.ReadEcr();
    kit.WriteEcr(EcrValue);
}

void TSmartParallel::RestoreEcr() {
    Context.LptDriver().WriteEcr(SavedEcr);
}

// Tries the register values in ascending order and keeps the first with which the target answers.
// That value stays in the port and is stored; if none works, EcrValue is unchanged.
void TSmartParallel::DetectEcr() {
    DoProgress(0, 255);
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int v = 0; v <= 255; ++v) {
        Context.LptDriver().WriteEcr(static_cast<std::uint8_t>(v));
        bool works = true;
        // Only the target check is guarded. DoProgress stays outside, so a cancel raised there
        // ends the search instead of counting as a value that does not work.
        try {
            EnsureTarget();
        } catch (const Exception&) {
            works = false;
        }
        DoProgress(v, 255);
        if (works) {
            EcrValue = static_cast<std::uint8_t>(v);
            if (Settings)
                Settings->PutSetting("ENVIRONMENT", "ECRregister", EnvironmentStore,
                                     TSettingValue(int(EcrValue)));
            return;
        }
    }
}

} // namespace zel
