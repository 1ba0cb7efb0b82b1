#include "buffers/HexList.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/isperrors.h"
#include "buffers/TextLines.h"
#include "devices/DeviceObj.h"

namespace zel {

namespace {

[[noreturn]] void OutOfRange(std::string message, std::uint32_t address) {
    AppendHex(message, address, 8);
    throw EISPException(message + " out of range");
}

} // namespace

void THexList::Touch() {
    // One count for every buffer, so a new buffer never repeats an old one's stamp.
    static std::atomic<std::uint64_t> changes{0};
    stamp_ = ++changes;
}

void THexList::SetSize(std::uint32_t n) {
    Touch();
    // One fill each: resizing and then clearing would write every byte twice.
    values_.assign(n, EmptyValue);
    statuses_.assign(n, TProgStatus(ps_normal));
    Modified = false;
}

void THexList::Clear() {
    Touch();
    std::fill(values_.begin(), values_.end(), EmptyValue);
    std::fill(statuses_.begin(), statuses_.end(), TProgStatus(ps_normal));
    FileFuses.clear();
    FileLock.reset();
    Modified = false;
}

void THexList::MarkAllFailed() {
    std::fill(statuses_.begin(), statuses_.end(), TProgStatus(ps_failed));
}

std::uint8_t THexList::GetValue(std::uint32_t address) const {
    if (address >= Size())
        OutOfRange("THexList:GetValue:", address);
    return values_[address];
}

void THexList::SetValue(std::uint32_t address, std::uint8_t value) {
    if (address >= Size())
        OutOfRange("Set Value of Address: ", address);
    Touch();
    values_[address] = value;
}

TProgStatus THexList::GetStatus(std::uint32_t address) const {
    if (address >= Size())
        OutOfRange("Get Status of Address: ", address);
    return statuses_[address];
}

void THexList::SetStatus(std::uint32_t address, TProgStatus status) {
    if (address >= Size())
        OutOfRange("Set Status of Address: ", address);
    statuses_[address] = status;
}

std::uint32_t THexList::UsedLength() const {
    // Most of a buffer is usually its erased tail: test it eight bytes at a time.
    const std::uint8_t* values = values_.data();
    std::size_t used = values_.size();
    constexpr std::uint64_t Empty8 = ~std::uint64_t{0};
    static_assert(EmptyValue == 0xFF);
    while (used >= 8) {
        std::uint64_t word;
        std::memcpy(&word, values + used - 8, sizeof word);
        if (word != Empty8)
            break;
        used -= 8;
    }
    while (used > 0 && values[used - 1] == EmptyValue)
        --used;
    return static_cast<std::uint32_t>(used);
}

std::int64_t THexList::LastUsedLineEnd() const {
    std::uint32_t used = UsedLength();
    if (used == 0)
        return -1;
    return static_cast<std::int64_t>((used - 1) | 0x0Fu);
}

void TZorvaProject::AssignDevice(const TDevice& device) {
    device_ = &device;
    if (device.FlashSize > 0)
        FlashBuffer.SetSize(static_cast<std::uint32_t>(device.FlashSize));
    if (device.EepromSize > 0)
        EEPROMBuffer.SetSize(static_cast<std::uint32_t>(device.EepromSize));
}

} // namespace zel
