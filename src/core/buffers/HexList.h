#pragma once
// One memory image of the target (Flash or EEPROM): a value and a status set per byte address,
// and the project object that owns the two images and refers to the selected device.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zel {

class TDevice;

// Members of the status set; member n has bit value 2^n, so a set fits in one byte.
enum TProgStatusMember : std::uint8_t {
    ps_normal = 1,
    ps_programmed = 2,
    ps_verified = 4,
    ps_failed = 8,
    ps_read = 16,
};

// Status of one address: a set over TProgStatusMember. Operations store whole sets, so in
// practice an address holds exactly one member; the viewer tests ps_failed before ps_verified.
class TProgStatus {
public:
    constexpr TProgStatus() = default; // the empty set
    constexpr TProgStatus(TProgStatusMember member) : bits_(member) {}
    static constexpr TProgStatus FromBits(std::uint8_t bits) {
        TProgStatus s;
        s.bits_ = static_cast<std::uint8_t>(bits & 0x1F);
        return s;
    }

    constexpr bool Contains(TProgStatusMember member) const { return (bits_ & member) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr std::uint8_t Bits() const { return bits_; }

    constexpr TProgStatus operator|(TProgStatus other) const {
        return FromBits(static_cast<std::uint8_t>(bits_ | other.bits_));
    }
    constexpr bool operator==(const TProgStatus&) const = default;

private:
    std::uint8_t bits_ = 0;
};

inline constexpr std::uint8_t EmptyValue = 0xFF; // erased memory; a cleared buffer holds it

// Block fill and copy of memory images, as fast as memset and memcpy.
void FillBytes(std::span<std::uint8_t> bytes, std::uint8_t value);
void CopyBytes(std::uint8_t* to, const void* from, std::size_t count);

// Leaves the bytes a vector grows by uninitialised: THexList fills them itself, once.
template <class T> struct TUninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = TUninitialisedAllocator<U>; };
    TUninitialisedAllocator() = default;
    template <class U> TUninitialisedAllocator(const TUninitialisedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        std::construct_at(p, std::forward<Args>(args)...);
    }
};

class THexList {
public:
    THexList() = default;

    std::uint32_t Size() const { return static_cast<std::uint32_t>(values_.size()); }
    // Resizes both arrays to n, then clears.
    void SetSize(std::uint32_t n);
    // Every value 0xFF, every status {ps_normal}; no edits are left.
    void Clear();
    // Every status {ps_failed}; values unchanged.
    void MarkAllFailed();

    // Out-of-range addresses raise EISPException (address printed as 8 hex digits).
    std::uint8_t GetValue(std::uint32_t address) const;
    void SetValue(std::uint32_t address, std::uint8_t value); // status unchanged
    TProgStatus GetStatus(std::uint32_t address) const;
    void SetStatus(std::uint32_t address, TProgStatus status); // value unchanged

    // Last address of the 16-byte line holding the last non-0xFF byte (address | 0x0F);
    // -1 when every value is 0xFF or the buffer is empty.
    std::int64_t LastUsedLineEnd() const;
    // Highest non-0xFF address + 1; 0 when every value is 0xFF.
    std::uint32_t UsedLength() const;

    // Direct access to the values for block transfers; statuses are not touched through it.
    // Taking the writable span counts as a change of the values (see ValuesStamp).
    std::span<std::uint8_t> Values() {
        Touch();
        return values_;
    }
    std::span<const std::uint8_t> Values() const { return values_; }
    // Changes with every change of the values (SetSize, Clear, SetValue, the writable
    // Values()), and no two buffers share one: equal stamps mean the same values, so what is
    // worked out from them can be kept.
    std::uint64_t ValuesStamp() const { return stamp_; }

    // Path of the file last loaded into or saved from the buffer; empty when created.
    std::string FileName;
    // The fuse bytes (low, high, extended, as far as the file has them) and the lock byte
    // of the ELF file last loaded into this buffer, for program-fuses=elf; a clear drops
    // them with the image.
    std::vector<std::uint8_t> FileFuses;
    std::optional<std::uint8_t> FileLock;
    // A byte was changed by hand in the viewer since the buffer was last cleared, loaded or
    // saved: closing or loading over it asks first.
    bool Modified = false;

private:
    void Touch();
    // Every value 0xFF and every status {ps_normal}.
    void MakeEmpty();

    std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>> values_;
    // One status per address, or empty while every address has uniform_: a clear, a resize
    // and marking all failed then cost no pass over the statuses.
    std::vector<TProgStatus> statuses_;
    TProgStatus uniform_ = ps_normal;
    std::uint64_t stamp_ = 0;
};

// The one project of the application: both images and the selected device (not owned).
// Not copyable or movable: viewers and programmers hold references to the two buffers.
class TZorvaProject {
public:
    TZorvaProject() = default;
    TZorvaProject(const TZorvaProject&) = delete;
    TZorvaProject& operator=(const TZorvaProject&) = delete;

    THexList FlashBuffer;
    THexList EEPROMBuffer;

    // Stores the device; a non-zero FlashSize resizes (and so clears) FlashBuffer, a
    // non-zero EepromSize resizes EEPROMBuffer. A device without EEPROM leaves that buffer.
    void AssignDevice(const TDevice& device);

    const TDevice* Device() const { return device_; }

    const std::string& FlashFileName() const { return FlashBuffer.FileName; }
    void SetFlashFileName(std::string name) { FlashBuffer.FileName = std::move(name); }
    const std::string& EEPROMFileName() const { return EEPROMBuffer.FileName; }
    void SetEEPROMFileName(std::string name) { EEPROMBuffer.FileName = std::move(name); }

private:
    const TDevice* device_ = nullptr;
};

} // namespace zel
