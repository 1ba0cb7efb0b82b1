#include "sim/SimIspTarget.h"

namespace zel::sim {

namespace {

std::int64_t NinetyPercentUs(std::uint32_t ms) {
    return std::int64_t(ms) * 900;
}

// Instructions whose fourth byte carries data into the chip; all others answer in it.
bool IsWrite(std::uint8_t first) {
    switch (first) {
    case 0x40:
    case 0x48:
    case 0x4C:
    case 0x4D:
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xAC:
        return true;
    default:
        return false;
    }
}

} // namespace

TSimIspTiming SimIspTimingOf(const TSimChipParams& params) {
    TSimIspTiming timing;
    timing.FlashUs = NinetyPercentUs(params.FlashDelayMs);
    timing.EepromUs = NinetyPercentUs(params.EepromDelayMs);
    timing.EraseUs = NinetyPercentUs(params.EraseDelayMs);
    timing.FuseUs = NinetyPercentUs(params.FlashDelayMs);
    timing.BusyFlag = params.PageSize != 0;
    return timing;
}

TSimIspTarget::TSimIspTarget(TSimChip& chip, TSimIspTiming timing) : chip_(chip), timing_(timing) {}

void TSimIspTarget::SetReset(bool low, std::int64_t nowUs) {
    if (low && !resetLow_) {
        position_ = 0;
        last_ = 0x00;
        enabled_ = false;
        eepromPage_.clear();
        // The fuses take effect at this reset; a chip they lock out stays silent.
        chip_.ProgrammingEnable();
    }
    if (!low)
        enabled_ = false;
    resetLow_ = low;
    (void)nowUs;
}

std::optional<std::uint8_t> TSimIspTarget::ReadAnswer(std::int64_t nowUs) {
    if (!enabled_ || IsWrite(frame_[0]))
        return std::nullopt;
    if (frame_[0] == 0xF0) {
        if (!timing_.BusyFlag)
            return std::nullopt;
        return Busy(nowUs) ? 0x01 : 0x00;
    }
    if (Busy(nowUs))
        return 0xFF;
    return chip_.Instruction({frame_[0], frame_[1], frame_[2], 0x00});
}

std::uint8_t TSimIspTarget::NextOut(std::int64_t nowUs) {
    if (!resetLow_ || !answering_ || chip_.LockedOut())
        return 0xFF;
    if (position_ == 3) {
        if (const auto answer = ReadAnswer(nowUs))
            return *answer;
    }
    return last_;
}

void TSimIspTarget::Receive(std::uint8_t mosi, std::int64_t nowUs) {
    if (!resetLow_ || !answering_ || chip_.LockedOut())
        return;
    frame_[static_cast<std::size_t>(position_)] = mosi;
    last_ = mosi;
    if (++position_ < 4)
        return;
    position_ = 0;
    Execute(nowUs);
}

std::uint8_t TSimIspTarget::Transfer(std::uint8_t mosi, std::int64_t nowUs) {
    const std::uint8_t out = NextOut(nowUs);
    Receive(mosi, nowUs);
    return out;
}

void TSimIspTarget::Execute(std::int64_t nowUs) {
    const auto& f = frame_;
    if (f[0] == 0xAC && f[1] == 0x53) {
        enabled_ = true;
        chip_.Instruction(f);
        return;
    }
    if (!enabled_ || !IsWrite(f[0]))
        return; // reads were answered during the fourth byte
    if (Busy(nowUs)) {
        ++ignoredWhileBusy_;
        return;
    }
    const std::uint32_t offset = f[2];
    switch (f[0]) {
    case 0xC1: {
        const std::uint32_t page = chip_.Params().EepromPageSize;
        if (page != 0)
            eepromPage_[offset % page] = f[3];
        return;
    }
    case 0xC2: {
        const std::uint32_t page = chip_.Params().EepromPageSize;
        if (page == 0)
            return;
        const std::uint32_t first = ((std::uint32_t(f[1]) << 8) | f[2]) / page * page;
        for (const auto& [at, value] : eepromPage_)
            chip_.WriteEeprom(first + at, value);
        eepromPage_.clear();
        busyUntilUs_ = nowUs + timing_.EepromUs;
        return;
    }
    default:
        break;
    }
    chip_.Instruction(f);
    std::int64_t busy = 0;
    switch (f[0]) {
    case 0x40:
    case 0x48:
        if (chip_.Params().PageSize == 0)
            busy = timing_.FlashUs; // byte-wise parts write at once; paged ones only load
        break;
    case 0x4C:
        busy = timing_.FlashUs;
        break;
    case 0xC0:
        busy = timing_.EepromUs;
        break;
    case 0xAC:
        busy = (f[1] & 0xE0) == 0x80 ? timing_.EraseUs : timing_.FuseUs;
        break;
    default:
        break;
    }
    busyUntilUs_ = nowUs + busy;
}

void TSimIspBitPort::SetReset(bool low, std::int64_t nowUs) {
    target_.SetReset(low, nowUs);
    bit_ = 0;
    in_ = 0;
    shown_ = 0;
    latchNext_ = false;
    out_ = target_.NextOut(nowUs);
}

void TSimIspBitPort::SetSck(bool high, std::int64_t nowUs) {
    if (high && !sck_) {
        if (!out_)
            out_ = target_.NextOut(nowUs);
        in_ = static_cast<std::uint8_t>((in_ << 1) | (mosi_ ? 1 : 0));
        if (++bit_ == 8) {
            target_.Receive(in_, nowUs);
            bit_ = 0;
            in_ = 0;
            latchNext_ = true;
        }
    } else if (!high && sck_) {
        if (latchNext_) {
            out_ = target_.NextOut(nowUs);
            shown_ = 0;
            latchNext_ = false;
        } else {
            shown_ = bit_;
        }
    }
    sck_ = high;
}

bool TSimIspBitPort::Miso() const {
    if (!out_)
        return true;
    return ((*out_ >> (7 - shown_)) & 1) != 0;
}

} // namespace zel::sim
