#include "buffers/HexList.h"

#include <algorithm>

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

void THexList::SetSize(std::uint32_t n) {
    // One fill each: resizing and then clearing would write every byte twice.
    values_.assign(n, EmptyValue);
    statuses_.assign(n, TProgStatus(ps_normal));
}

void THexList::Clear() {
    std::fill(values_.begin(), values_.end(), EmptyValue);
    std::fill(statuses_.begin(), statuses_.end(), TProgStatus(ps_normal));
    FileFuses.clear();
    FileLock.reset();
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
    auto last = std::find_if(values_.rbegin(), values_.rend(),
                             [](std::uint8_t v) { return v != EmptyValue; });
    return static_cast<std::uint32_t>(values_.rend() - last);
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
