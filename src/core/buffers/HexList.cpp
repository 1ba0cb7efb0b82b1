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

// Both in pieces the C library moves with vector instructions: over a whole buffer it uses
// one string instruction, which a profiler counts (and shows) as one step per byte.
constexpr std::size_t BlockPiece = 1024;

void FillBytes(std::span<std::uint8_t> bytes, std::uint8_t value) {
    std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left > BlockPiece; left -= BlockPiece, p += BlockPiece)
        std::memset(p, value, BlockPiece);
    if (left != 0) // an empty buffer may have no storage, and the C library takes no null
        std::memset(p, value, left);
}

void CopyBytes(std::uint8_t* to, const void* from, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(from);
    for (; count > BlockPiece; count -= BlockPiece, p += BlockPiece, to += BlockPiece)
        std::memcpy(to, p, BlockPiece);
    if (count != 0)
        std::memcpy(to, p, count);
}

void THexList::MakeEmpty() {
    Touch();
    FillBytes(values_, EmptyValue);
    statuses_.clear();
    uniform_ = ps_normal;
}

void THexList::SetSize(std::uint32_t n) {
    values_.resize(n); // new bytes are left as they come: MakeEmpty fills every byte once
    MakeEmpty();
    Modified = false;
}

void THexList::Clear() {
    MakeEmpty();
    FileFuses.clear();
    FileLock.reset();
    Modified = false;
}

void THexList::MarkAllFailed() {
    statuses_.clear();
    uniform_ = ps_failed;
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
    return statuses_.empty() ? uniform_ : statuses_[address];
}

void THexList::SetStatus(std::uint32_t address, TProgStatus status) {
    if (address >= Size())
        OutOfRange("Set Status of Address: ", address);
    if (statuses_.empty()) {
        if (status == uniform_)
            return;
        statuses_.assign(values_.size(), uniform_);
    }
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
