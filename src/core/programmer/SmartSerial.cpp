// The serial link: bytes over a COM port, the 'S' identification, and the waits the board
// needs between bytes because the link has no handshake of its own.

#include "programmer/SmartSerial.h"
#include "programmer/BoardCommands.h"

#include <algorithm>
#include <vector>

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/isperrors.h"
#include "programmer/SerialPorts.h"
#include "programmer/SessionContext.h"

namespace zel {

namespace {

// Milliseconds of performance-counter time since `start`.
std::int64_t elapsedMs(IClock& clock, std::int64_t start) {
    return (clock.PerformanceCounter() - start) * 1000 / clock.PerformanceFrequency();
}

// Polls that run back to back before a ready wait starts to yield the processor.
constexpr int EagerPolls = 200;

} // namespace

TSmartSerial::TSmartSerial(TSessionContext& context) : TSmartParallel(context) {
    AltEdition = true;
}

TSmartSerial::~TSmartSerial() {
    FreePort();
}

void TSmartSerial::CreatePort() {
    if (PortCreated)
        return;
    Port = Context.SerialPorts.MakePort();
    PortCreated = true;
}

void TSmartSerial::FreePort() {
    if (!PortCreated)
        return;
    if (Port)
        Port->Close();
    Port.reset();
    PortCreated = false;
}

bool TSmartSerial::Connect() {
    DoProgress(0, 3);
    CreatePort();
    LoadSettings();
    if (Settings)
        Context.SerialPorts.LoadPins(*Settings);
    LinkInterrupted = false;
    InProgMode = false;

    Port->SetDeviceName(ComPortDeviceName(PortIndex + 1));
    Port->Open();
    Port->SetBaudRate(BaudRate);
    Port->SetDataBits(8);
    for (int i = 0; i < 3; ++i) {
        Port->SetDTR(true);
        Port->SetRTS(true);
        Context.Clock().Sleep(250);
    }
    Port->FlushOutput();
    Port->SetParity(TParity::None);
    Context.Clock().Sleep(250);
    DrainInput();

    // Asked, not reset: the board answers 'S' with its identification.
    std::string id;
    QueryText(board::Identify, 9, id);
    std::string expected;
    GetExpectedId(expected);
    if (id != expected)
        WrongProgrammer();

    SendParameters(false);
    CheckFirmware();
    Context.Link.LinkMode = 1;
    return true;
}

void TSmartSerial::DrainInput() {
    // The board is not reset by a connect: what it still sent to an earlier session (the end
    // of an answer nobody read) would be taken as the answer to 'S'.
    std::uint8_t scratch[256];
    for (int reads = 0; reads < 256 && Port->InputCount() > 0; ++reads)
        if (Port->Read(scratch, 0) == 0)
            break;
}

void TSmartSerial::Disconnect() {
    FreePort();
    InProgMode = false;
    SaveSettings();
}

std::uint8_t TSmartSerial::ReceiveByte() {
    if (!Port)
        Fail(CommsFailedMessage);
    const std::int64_t start = Context.Clock().PerformanceCounter();
    std::uint8_t byte = 0;
    for (;;) {
        const std::int64_t left = ByteTimeoutMs - elapsedMs(Context.Clock(), start);
        if (left <= 0)
            Fail(CommsFailedMessage);
        if (Port->Read(std::span(&byte, 1), int(left)) == 1)
            return byte;
    }
}

void TSmartSerial::SendByte(std::uint8_t value) {
    if (!Port)
        Fail(CommsFailedMessage);
    Port->Write(std::span(&value, 1));
    if (Context.Link.LinkMode == 1)
        WaitMicroseconds(std::uint32_t(Context.Link.SckSpeed) * 300 + 150);
}

bool TSmartSerial::WaitReady() {
    if (!Port)
        Fail(TimedOutMessage);
    const std::int64_t start = Context.Clock().PerformanceCounter();
    for (int polls = 0;; ++polls) {
        if (elapsedMs(Context.Clock(), start) > ByteTimeoutMs)
            Fail(TimedOutMessage);
        Context.ProcessPendingMessages();
        if (Port->InputCount() > 0)
            return true;
        if (polls >= EagerPolls)
            Context.Clock().Sleep(1);
    }
}

void TSmartSerial::ReadBlock(std::span<std::uint8_t> buffer, std::uint8_t command, int count,
                             int offset) {
    RequestBlock(buffer, command, count, offset);

    // The request must be on the wire before the answer can come.
    const std::int64_t sent = Context.Clock().PerformanceCounter();
    for (int polls = 0; Port->OutputCount() > 0; ++polls) {
        if (elapsedMs(Context.Clock(), sent) > ByteTimeoutMs)
            Fail(CommsFailedMessage);
        if (polls >= EagerPolls)
            Context.Clock().Sleep(1);
    }

    // One read of the whole block; each further byte may take as long as ReceiveByte allows,
    // so a board that stops half-way ends the read instead of hanging it.
    std::vector<std::uint8_t>& scratch = blockScratch_; // kept: verify reads 16 bytes a block
    scratch.assign(static_cast<std::size_t>(count), 0);
    std::size_t have = 0;
    while (have < scratch.size()) {
        const std::size_t got = Port->Read(std::span(scratch).subspan(have), int(ByteTimeoutMs));
        if (got == 0)
            Fail(CommsFailedMessage);
        have += got;
    }
    ReadAck();
    std::copy(scratch.begin(), scratch.end(), buffer.begin() + offset);
}

} // namespace zel
