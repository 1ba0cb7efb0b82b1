#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/isperrors.h"
#include "buffers/HexList.h"
#include "devices/DeviceObj.h"

namespace zel {
namespace {

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EISPException& e) {
        return e.Message();
    }
    return "(no exception)";
}

TEST(HexList, NewBufferIsEmptyAndEveryAccessRaises) {
    THexList buffer;
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.LastUsedLineEnd(), -1);
    EXPECT_EQ(buffer.UsedLength(), 0u);
    EXPECT_TRUE(buffer.FileName.empty());
    EXPECT_THROW(buffer.GetValue(0), EISPException);
    EXPECT_THROW(buffer.SetValue(0, 1), EISPException);
}

TEST(HexList, OutOfRangeMessagesPrintTheAddressInEightDigits) {
    THexList buffer;
    buffer.SetSize(0x10000);
    EXPECT_EQ(MessageOf([&] { buffer.GetValue(0x10000); }),
              "THexList:GetValue:00010000 out of range");
    EXPECT_EQ(MessageOf([&] { buffer.SetValue(0xABCDEF12, 0); }),
              "Set Value of Address: ABCDEF12 out of range");
    EXPECT_EQ(MessageOf([&] { buffer.SetStatus(0x10000, ps_read); }),
              "Set Status of Address: 00010000 out of range");
    EXPECT_EQ(MessageOf([&] { buffer.GetStatus(0x10001); }),
              "Get Status of Address: 00010001 out of range");
}

TEST(HexList, LastAddressIsAcceptedByAllAccessors) {
    THexList buffer;
    buffer.SetSize(100);
    EXPECT_NO_THROW(buffer.SetValue(99, 0x12));
    EXPECT_NO_THROW(buffer.SetStatus(99, ps_verified));
    EXPECT_EQ(buffer.GetValue(99), 0x12);
    EXPECT_EQ(buffer.GetStatus(99), TProgStatus(ps_verified));
    EXPECT_THROW(buffer.GetValue(100), EISPException);
    EXPECT_THROW(buffer.SetValue(100, 0), EISPException);
}

TEST(HexList, UsedLengthAndLastUsedLineEnd) {
    THexList buffer;
    buffer.SetSize(0x8000);
    buffer.SetValue(0x1234, 0x00);
    EXPECT_EQ(buffer.LastUsedLineEnd(), 0x123F);
    EXPECT_EQ(buffer.UsedLength(), 0x1235u);
    buffer.SetValue(0x7FFF, 0x01);
    EXPECT_EQ(buffer.LastUsedLineEnd(), 0x7FFF);
    EXPECT_EQ(buffer.UsedLength(), 0x8000u);
    buffer.Clear();
    EXPECT_EQ(buffer.LastUsedLineEnd(), -1);
    EXPECT_EQ(buffer.UsedLength(), 0u);
}

TEST(HexList, UsedLengthFindsTheLastByteAtEveryPlaceInAWord) {
    // The erased tail is tested several bytes at a time: every size against every last byte,
    // with values one bit away from erased at either end of the byte.
    for (std::uint32_t size = 0; size <= 40; ++size)
        for (std::uint32_t last = 0; last < size; ++last)
            for (std::uint8_t value : {std::uint8_t{0xFE}, std::uint8_t{0x7F}}) {
                THexList buffer;
                buffer.SetSize(size);
                buffer.SetValue(last, value);
                if (last > 2)
                    buffer.SetValue(last / 2, 0x00);
                EXPECT_EQ(buffer.UsedLength(), last + 1) << size << " " << last;
            }
    THexList empty;
    for (std::uint32_t size : {0u, 7u, 8u, 9u, 64u}) {
        empty.SetSize(size);
        EXPECT_EQ(empty.UsedLength(), 0u) << size;
    }
}

TEST(HexList, EveryChangeOfTheValuesMovesTheStamp) {
    THexList a, b;
    a.SetSize(16);
    b.SetSize(16);
    EXPECT_NE(a.ValuesStamp(), b.ValuesStamp()) << "no two buffers share a stamp";
    const std::vector<std::function<void(THexList&)>> changes = {
        [](THexList& h) { h.SetValue(1, 0x12); },
        [](THexList& h) { h.Values()[2] = 0x34; },
        [](THexList& h) { h.Clear(); },
        [](THexList& h) { h.SetSize(32); },
    };
    for (const auto& change : changes) {
        const std::uint64_t before = a.ValuesStamp();
        change(a);
        EXPECT_NE(a.ValuesStamp(), before);
    }
    const std::uint64_t before = a.ValuesStamp();
    const THexList& reader = a;
    (void)reader.Values();
    (void)a.GetValue(1);
    (void)a.UsedLength();
    a.SetStatus(1, ps_failed);
    a.MarkAllFailed();
    EXPECT_EQ(a.ValuesStamp(), before) << "reads and statuses leave it";
}

TEST(HexList, ValuesAndStatusesAreIndependent) {
    THexList buffer;
    buffer.SetSize(16);
    buffer.SetValue(3, 0x42);
    EXPECT_EQ(buffer.GetStatus(3), TProgStatus(ps_normal)) << "SetValue left the status";
    buffer.SetStatus(3, ps_failed);
    EXPECT_EQ(buffer.GetValue(3), 0x42);
    buffer.MarkAllFailed();
    EXPECT_EQ(buffer.GetValue(3), 0x42);
    EXPECT_TRUE(buffer.GetStatus(0).Contains(ps_failed));
    buffer.Clear();
    EXPECT_EQ(buffer.GetValue(3), 0xFF);
    EXPECT_EQ(buffer.GetStatus(3), TProgStatus(ps_normal));
}

TEST(HexList, StatusIsASetWithBitValuesInDeclarationOrder) {
    EXPECT_EQ(TProgStatus(ps_normal).Bits(), 1);
    EXPECT_EQ(TProgStatus(ps_read).Bits(), 16);
    TProgStatus both = TProgStatus(ps_verified) | ps_failed;
    EXPECT_TRUE(both.Contains(ps_failed));
    EXPECT_TRUE(both.Contains(ps_verified));
    EXPECT_FALSE(both.Contains(ps_normal));
    EXPECT_TRUE(TProgStatus().Empty());
}

TEST(HexList, SetSizeResizesAndClears) {
    THexList buffer;
    buffer.SetSize(8);
    buffer.SetValue(7, 0);
    buffer.SetStatus(7, ps_read);
    buffer.SetSize(32);
    EXPECT_EQ(buffer.Size(), 32u);
    EXPECT_EQ(buffer.GetValue(7), 0xFF);
    EXPECT_EQ(buffer.GetStatus(31), TProgStatus(ps_normal));
}

TEST(ZorvaProject, AssignDeviceResizesOnlyTheMemoriesTheDeviceHas) {
    auto options = [] {
        std::vector<std::unique_ptr<TDeviceOptions>> list;
        list.push_back(std::make_unique<TDeviceOptions>(THardwareMask{1}, TDeviceCapabilities{},
                                                        nullptr, nullptr, nullptr, nullptr,
                                                        TTimings(10, 5, 5)));
        return list;
    };
    TDevice withEeprom("A", THardwareMask{1}, 0, 8192, 512, options());
    TDevice noEeprom("B", THardwareMask{1}, 0, 2048, 0, options());

    TZorvaProject project;
    EXPECT_EQ(project.Device(), nullptr);
    project.AssignDevice(withEeprom);
    EXPECT_EQ(project.Device(), &withEeprom);
    EXPECT_EQ(project.FlashBuffer.Size(), 8192u);
    EXPECT_EQ(project.EEPROMBuffer.Size(), 512u);

    project.FlashBuffer.SetValue(0, 0x11);
    project.EEPROMBuffer.SetValue(5, 0x22);
    project.AssignDevice(withEeprom); // the same device again still clears
    EXPECT_EQ(project.FlashBuffer.GetValue(0), 0xFF);
    EXPECT_EQ(project.EEPROMBuffer.GetValue(5), 0xFF);

    project.EEPROMBuffer.SetValue(5, 0x22);
    project.AssignDevice(noEeprom);
    EXPECT_EQ(project.FlashBuffer.Size(), 2048u);
    EXPECT_EQ(project.EEPROMBuffer.Size(), 512u);
    EXPECT_EQ(project.EEPROMBuffer.GetValue(5), 0x22) << "a device without EEPROM keeps it";
}

TEST(ZorvaProject, FileNamesAreThoseOfTheBuffers) {
    TZorvaProject project;
    project.SetFlashFileName("/tmp/a.hex");
    EXPECT_EQ(project.FlashBuffer.FileName, "/tmp/a.hex");
    project.EEPROMBuffer.FileName = "/tmp/b.eep";
    EXPECT_EQ(project.EEPROMFileName(), "/tmp/b.eep");
}

} // namespace
} // namespace zel
