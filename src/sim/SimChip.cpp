#include "sim/SimChip.h"

#include <algorithm>
#include <utility>

namespace zel::sim {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One pair of an instruction template.
struct TPair {
    enum Kind { Byte, Data, DontCare } kind;
    std::uint8_t value;
};

TPair PairOf(const std::string& templ, int index) {
    const std::size_t at = static_cast<std::size_t>(index) * 2;
    if (templ.size() < at + 2)
        return {TPair::DontCare, 0};
    const char a = templ[at], b = templ[at + 1];
    if (a == '?' && b == '?')
        return {TPair::Data, 0};
    if ((a == 'X' || a == 'x') && (b == 'X' || b == 'x'))
        return {TPair::DontCare, 0};
    const int hi = HexDigit(a), lo = HexDigit(b);
    // A pair that is no hex number stands for 0, as the drivers convert it.
    return {TPair::Byte, static_cast<std::uint8_t>(hi < 0 || lo < 0 ? 0 : hi * 16 + lo)};
}

bool IsLetter(char c) {
    return c != '0' && c != '1' && c != 'x';
}

constexpr char SpienLetter = 'K';
constexpr char RstdisblLetter = 'D';
constexpr char Lb1Letter = 'T';
constexpr char Lb2Letter = 'U';
// CKSEL0..CKSEL3 and their weights in the clock value.
constexpr std::array<std::pair<char, int>, 4> CkselLetters{
    {{'A', 1}, {'B', 2}, {'C', 4}, {'F', 8}}};

// The bit of `letter` in a slot's value through its write map, whether the device has the
// slot or not: 0, 1, or -1 when the map has no such letter.
int MapBit(const TSimFuseSlot& slot, char letter) {
    const auto p = slot.WriteMap.find(letter);
    if (p == std::string::npos || p >= 8)
        return -1;
    return (slot.Value >> (7 - p)) & 1;
}

// The same for a slot the device has: -1 when it has none.
int SlotBit(const TSimFuseSlot& slot, char letter) {
    return slot.Present ? MapBit(slot, letter) : -1;
}

} // namespace

std::uint8_t ReadThroughMaps(std::span<const TSimFuseSlot* const> slots) {
    std::uint8_t result = 0;
    for (int i = 0; i < 8; ++i) {
        int bit = -1;
        int fixed = -1;
        for (const TSimFuseSlot* slot : slots) {
            if (static_cast<std::size_t>(i) >= slot->ReadMap.size())
                continue;
            const char c = slot->ReadMap[static_cast<std::size_t>(i)];
            if (c == '0' || c == '1') {
                if (fixed < 0)
                    fixed = c - '0';
            } else if (IsLetter(c) && bit < 0) {
                const auto p = slot->WriteMap.find(c);
                if (p != std::string::npos && p < 8)
                    bit = (slot->Value >> (7 - p)) & 1;
                else
                    bit = c == SpienLetter ? 0 : 1; // out of reach of writes: programmed
            }
        }
        const int value = bit >= 0 ? bit : fixed >= 0 ? fixed : 1;
        result = static_cast<std::uint8_t>((result << 1) | value);
    }
    return result;
}

TSimChip::TSimChip(TSimChipParams params)
    : params_(std::move(params)), flash_(params_.FlashSize, 0xFF),
      eeprom_(params_.EepromSize, 0xFF), pageBuffer_(params_.PageSize, -1) {
    if (!params_.LockBits.Present) {
        // Without a lock descriptor the chip takes the common form of the older devices.
        params_.LockBits.WriteCommand = "AC??XXXX";
        params_.LockBits.ReadCommand = "5800XX??";
        params_.LockBits.WriteMap = "11111UT1";
        params_.LockBits.ReadMap = "11111UT1";
        params_.LockBits.Factory = params_.LockBits.Value;
    }
    // The lock map never changes, so the places of LB1 and LB2 are looked up once.
    const auto letterMask = [&](char letter) {
        const auto p = params_.LockBits.WriteMap.find(letter);
        return p == std::string::npos || p >= 8 ? std::uint8_t{0}
                                                : static_cast<std::uint8_t>(0x80 >> p);
    };
    lb1Mask_ = letterMask(Lb1Letter);
    lb2Mask_ = letterMask(Lb2Letter);
}

std::uint32_t TSimChip::FlashIndex(std::uint32_t address) const {
    return address % static_cast<std::uint32_t>(flash_.size());
}

bool TSimChip::IsStuck(std::uint32_t index) const {
    return std::find(stuck_.begin(), stuck_.end(), index) != stuck_.end();
}

std::uint8_t TSimChip::ReadFlash(std::uint32_t address) const {
    if (flash_.empty())
        return 0xFF;
    const std::uint32_t index = FlashIndex(address);
    return LockMode() == 3 ? static_cast<std::uint8_t>(index) : flash_[index];
}

void TSimChip::ReadFlash(std::uint32_t address, std::span<std::uint8_t> into) const {
    // Byte by byte as above, with the lock mode asked once.
    if (flash_.empty()) {
        std::fill(into.begin(), into.end(), std::uint8_t{0xFF});
        return;
    }
    const bool locked = LockMode() == 3;
    const std::uint32_t first = FlashIndex(address);
    if (!locked && first + into.size() <= flash_.size()) {
        std::copy_n(flash_.begin() + first, into.size(), into.begin());
        return;
    }
    for (std::size_t i = 0; i < into.size(); ++i) {
        const std::uint32_t index = FlashIndex(address + static_cast<std::uint32_t>(i));
        into[i] = locked ? static_cast<std::uint8_t>(index) : flash_[index];
    }
}

void TSimChip::ProgramFlash(std::uint32_t address, std::uint8_t value) {
    if (flash_.empty() || LockMode() >= 2)
        return;
    const std::uint32_t index = FlashIndex(address);
    if (!IsStuck(index) && (flash_[index] & value) != flash_[index]) {
        flash_[index] &= value;
        ++revision_;
    }
}

void TSimChip::ProgramFlash(std::uint32_t address, std::span<const std::uint8_t> values) {
    // Byte by byte as above, with the lock mode asked once: writing Flash cannot change it.
    if (flash_.empty() || LockMode() >= 2)
        return;
    const bool anyStuck = !stuck_.empty();
    std::uint8_t* const cells = flash_.data();
    const std::uint32_t size = static_cast<std::uint32_t>(flash_.size());
    std::uint32_t index = FlashIndex(address); // then one on, wrapping as FlashIndex does
    std::uint64_t changes = 0;
    for (const std::uint8_t value : values) {
        const std::uint8_t cell = cells[index];
        if ((cell & value) != cell && !(anyStuck && IsStuck(index))) {
            cells[index] = cell & value;
            ++changes;
        }
        if (++index == size)
            index = 0;
    }
    revision_ += changes;
}

std::uint8_t TSimChip::ReadEeprom(std::uint32_t address) const {
    if (eeprom_.empty())
        return 0xFF;
    const std::size_t index = address % eeprom_.size();
    return LockMode() == 3 ? static_cast<std::uint8_t>(index) : eeprom_[index];
}

void TSimChip::WriteEeprom(std::uint32_t address, std::uint8_t value) {
    if (eeprom_.empty() || LockMode() >= 2)
        return;
    std::uint8_t& cell = eeprom_[address % eeprom_.size()];
    if (cell != value) {
        cell = value;
        ++revision_;
    }
}

int TSimChip::LetterBit(char letter) const {
    for (const TSimFuseSlot* slot : {&params_.LowFuse, &params_.HighFuse, &params_.ExtFuse}) {
        const int bit = SlotBit(*slot, letter);
        if (bit >= 0)
            return bit;
    }
    return -1;
}

int TSimChip::LockMode() const {
    // Asked for every byte read or written: the lock byte is read in place, never copied.
    const std::uint8_t value = params_.LockBits.Value;
    const bool lb1 = lb1Mask_ != 0 && (value & lb1Mask_) == 0;
    const bool lb2 = lb2Mask_ != 0 && (value & lb2Mask_) == 0;
    return 1 + (lb1 || lb2 ? 1 : 0) + (lb1 && lb2 ? 1 : 0);
}

bool TSimChip::FusesLockOut() const {
    if (LetterBit(RstdisblLetter) == 0 || LetterBit(SpienLetter) == 1)
        return true;
    int clock = 0;
    bool hasCksel = false;
    for (const auto& [letter, weight] : CkselLetters) {
        const int bit = SlotBit(params_.LowFuse, letter);
        if (bit < 0)
            continue;
        hasCksel = true;
        clock += bit * weight;
    }
    return hasCksel && ((params_.ExternalClockValues >> clock) & 1) != 0;
}

bool TSimChip::ProgrammingEnable() {
    extendedAddress_ = 0;
    lockedOut_ = FusesLockOut();
    return !lockedOut_;
}

void TSimChip::HighVoltageRecover() {
    for (TSimFuseSlot* slot : {&params_.LowFuse, &params_.HighFuse, &params_.ExtFuse}) {
        if (slot->Present)
            slot->Value = slot->Factory;
    }
    lockedOut_ = false;
    ++revision_;
}

std::array<std::uint8_t, 4> TSimChip::FuseBytes() const {
    return {params_.LowFuse.Value, params_.HighFuse.Value, params_.ExtFuse.Value,
            params_.LockBits.Value};
}

void TSimChip::RestoreFuseBytes(const std::array<std::uint8_t, 4>& bytes) {
    params_.LowFuse.Value = bytes[0];
    params_.HighFuse.Value = bytes[1];
    params_.ExtFuse.Value = bytes[2];
    params_.LockBits.Value = bytes[3];
    ++revision_;
}

void TSimChip::WriteSlot(TSimFuseSlot& slot, std::uint8_t value) {
    if (&slot == &params_.LockBits) {
        // Lock bits are only ever programmed; a chip erase clears them.
        value &= slot.Value;
    } else {
        const bool ownLockForm = params_.LockBits.WriteCommand.rfind("AC??", 0) != 0;
        if (ownLockForm && LockMode() >= 2)
            return;
        const auto k = slot.WriteMap.find(SpienLetter);
        if (params_.SpienFixed && k != std::string::npos && k < 8) {
            const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> k);
            value = static_cast<std::uint8_t>((value & ~mask) | (slot.Value & mask));
        }
    }
    if (slot.Value != value) {
        slot.Value = value;
        ++revision_;
    }
}

bool TSimChip::EepromSaved() const {
    for (const TSimFuseSlot* slot : {&params_.LowFuse, &params_.HighFuse, &params_.ExtFuse}) {
        if (!slot->Present)
            continue;
        const auto p = slot->WriteMap.find('Q');
        if (p != std::string::npos && p < 8)
            return ((slot->Value >> (7 - p)) & 1) == 0;
    }
    return false;
}

void TSimChip::ChipErase() {
    if (eraseDisabled_)
        return;
    ++chipErases_;
    if (stuck_.empty()) {
        std::fill(flash_.begin(), flash_.end(), 0xFF);
    } else {
        for (std::uint32_t i = 0; i < flash_.size(); ++i) {
            if (!IsStuck(i))
                flash_[i] = 0xFF;
        }
    }
    if (!EepromSaved())
        std::fill(eeprom_.begin(), eeprom_.end(), 0xFF);
    params_.LockBits.Value = 0xFF;
    ++revision_;
}

std::uint8_t TSimChip::SignatureByte(std::uint32_t index) const {
    return index < 3 ? params_.Signature[index] : 0xFF;
}

std::uint8_t TSimChip::CalibrationByte(std::uint32_t index) const {
    return index < params_.Calibration.size() ? params_.Calibration[index] : 0xFF;
}

bool TSimChip::WriteByTemplate(const std::array<std::uint8_t, 4>& bytes, TSimAccess access) {
    std::vector<TSimFuseSlot*> matches;
    std::vector<std::uint8_t> data;
    auto consider = [&](TSimFuseSlot& slot) {
        if (!slot.Present && &slot != &params_.LockBits)
            return;
        int dataAt = -1;
        for (int i = 0; i < 4; ++i) {
            const TPair pair = PairOf(slot.WriteCommand, i);
            if (pair.kind == TPair::Data)
                dataAt = i;
            else if (pair.kind == TPair::Byte && pair.value != bytes[static_cast<std::size_t>(i)])
                return;
        }
        if (dataAt < 0)
            return;
        matches.push_back(&slot);
        data.push_back(bytes[static_cast<std::size_t>(dataAt)]);
    };
    if (access != TSimAccess::Lock) {
        consider(params_.LowFuse);
        consider(params_.HighFuse);
        consider(params_.ExtFuse);
    }
    if (access != TSimAccess::Fuse)
        consider(params_.LockBits);
    if (matches.empty())
        return false;
    std::size_t pick = 0;
    if (matches.size() > 1) {
        // The older form is shared by fuse and lock writes: 111xxxxx is the lock write.
        const bool lockPattern = (data[0] & 0xE0) == 0xE0;
        for (std::size_t i = 0; i < matches.size(); ++i) {
            if ((matches[i] == &params_.LockBits) == lockPattern) {
                pick = i;
                break;
            }
        }
    }
    WriteSlot(*matches[pick], data[pick]);
    return true;
}

bool TSimChip::ReadByTemplate(const std::array<std::uint8_t, 4>& bytes, TSimAccess,
                              std::uint8_t& result) const {
    std::vector<const TSimFuseSlot*> matches;
    for (const TSimFuseSlot* slot :
         {&params_.LowFuse, &params_.HighFuse, &params_.ExtFuse, &params_.LockBits}) {
        if (!slot->Present && slot != &params_.LockBits)
            continue;
        bool match = PairOf(slot->ReadCommand, 3).kind == TPair::Data;
        for (int i = 0; i < 3 && match; ++i) {
            const TPair pair = PairOf(slot->ReadCommand, i);
            match = pair.kind != TPair::Byte || pair.value == bytes[static_cast<std::size_t>(i)];
        }
        if (match)
            matches.push_back(slot);
    }
    if (matches.empty())
        return false;
    result = ReadThroughMaps(matches);
    return true;
}

bool TSimChip::FixedInstruction(const std::array<std::uint8_t, 4>& b, std::uint8_t& result) {
    const std::uint32_t word = (std::uint32_t(b[1]) << 8) | b[2];
    const std::uint32_t pageWords = params_.PageSize / 2;
    result = 0x00;
    switch (b[0]) {
    case 0xAC:
        if (b[1] == 0x53) {
            result = ProgrammingEnable() ? b[2] : 0xFF;
            return true;
        }
        if ((b[1] & 0xE0) == 0x80) {
            ChipErase();
            return true;
        }
        return false;
    case 0x30:
        result = SignatureByte(b[2] & 0x03);
        return true;
    case 0x38:
        result = CalibrationByte(b[2]);
        return true;
    case 0x4D:
        extendedAddress_ = b[2];
        return true;
    case 0x20:
    case 0x28:
        result = ReadFlash((((extendedAddress_ << 16) | word) << 1) | (b[0] == 0x28 ? 1 : 0));
        return true;
    case 0x40:
    case 0x48: {
        const std::uint32_t odd = b[0] == 0x48 ? 1 : 0;
        if (pageWords == 0) {
            ProgramFlash((((extendedAddress_ << 16) | word) << 1) | odd, b[3]);
        } else {
            pageBuffer_[((word % pageWords) << 1) | odd] = b[3];
        }
        return true;
    }
    case 0x4C:
        if (pageWords != 0) {
            const std::uint32_t first = ((extendedAddress_ << 16) | (word - word % pageWords)) << 1;
            for (std::uint32_t i = 0; i < pageBuffer_.size(); ++i) {
                if (pageBuffer_[i] >= 0)
                    ProgramFlash(first + i, static_cast<std::uint8_t>(pageBuffer_[i]));
                pageBuffer_[i] = -1;
            }
        }
        return true;
    case 0xA0:
        result = ReadEeprom(word);
        return true;
    case 0xC0:
        WriteEeprom(word, b[3]);
        return true;
    default:
        return false;
    }
}

std::uint8_t TSimChip::Instruction(std::array<std::uint8_t, 4> bytes, TSimAccess access) {
    std::uint8_t result = 0xFF;
    const bool enable = bytes[0] == 0xAC && bytes[1] == 0x53;
    if (lockedOut_ && !(access == TSimAccess::Any && enable))
        return 0xFF;
    if (access == TSimAccess::Any && FixedInstruction(bytes, result))
        return result;
    if (WriteByTemplate(bytes, access))
        return 0x00;
    if (ReadByTemplate(bytes, access, result))
        return result;
    return 0xFF;
}

} // namespace zel::sim
