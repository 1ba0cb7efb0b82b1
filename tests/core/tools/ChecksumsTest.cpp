// The five checksums against oracles that share no code with them: zlib's crc32, srec_cat's
// CRC filters, and a bit-at-a-time model of parametrised CRCs that is itself held to the
// catalogue's check values.
#include "tools/Checksums.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace zel::test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// A CRC of `width` bits in the usual parametrised model (poly, init, refin, refout, xorout),
// one message bit at a time.
struct TCrcModel {
    int Width;
    std::uint32_t Poly, Init;
    bool RefIn, RefOut;
    std::uint32_t XorOut;

    std::uint32_t operator()(const Bytes& data) const {
        const std::uint32_t top = 1u << (Width - 1);
        const std::uint32_t mask = Width == 32 ? 0xFFFFFFFFu : (1u << Width) - 1;
        std::uint32_t reg = Init;
        for (std::uint8_t byte : data) {
            for (int i = 0; i < 8; ++i) {
                const int bit = RefIn ? (byte >> i) & 1 : (byte >> (7 - i)) & 1;
                const bool feedback = ((reg & top) != 0) != (bit != 0);
                reg = (reg << 1) & mask;
                if (feedback)
                    reg ^= Poly;
            }
        }
        if (RefOut) {
            std::uint32_t r = 0;
            for (int i = 0; i < Width; ++i)
                if (reg & (1u << i))
                    r |= 1u << (Width - 1 - i);
            reg = r;
        }
        return (reg ^ XorOut) & mask;
    }
};

constexpr TCrcModel Arc{16, 0x8005, 0x0000, true, true, 0};
constexpr TCrcModel SpiFujitsu{16, 0x1021, 0x1D0F, false, false, 0}; // also "AUG-CCITT"
constexpr TCrcModel CcittFalse{16, 0x1021, 0xFFFF, false, false, 0};
constexpr TCrcModel Crc32Model{32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF};

const Bytes Check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};

Bytes RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes data(n);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(gen());
    return data;
}

const std::size_t Lengths[] = {0, 1, 2, 3, 7, 64, 1000, 4096, 65537};

std::uint32_t Ours(TChecksumAlgorithm a, const Bytes& data) {
    return Checksum(a, data);
}

} // namespace

TEST(Checksums, ModelMeetsTheCatalogueCheckValues) {
    EXPECT_EQ(Arc(Check), 0xBB3Du);
    EXPECT_EQ(SpiFujitsu(Check), 0xE5CCu);
    EXPECT_EQ(CcittFalse(Check), 0x29B1u);
    EXPECT_EQ(Crc32Model(Check), 0xCBF43926u);
}

TEST(Checksums, CheckValuesAndEmptyInput) {
    EXPECT_EQ(ChecksumText(TChecksumAlgorithm::Crc32, Check), "CBF43926");
    EXPECT_EQ(ChecksumText(TChecksumAlgorithm::Crc16Standard, Check), "BB3D");
    EXPECT_EQ(ChecksumText(TChecksumAlgorithm::Crc32, {}), "00000000");
    EXPECT_EQ(ChecksumText(TChecksumAlgorithm::Crc16Standard, {}), "0000");
    EXPECT_EQ(ChecksumText(TChecksumAlgorithm::Crc16Ccitt, {}), "FFFF");
    EXPECT_EQ(ChecksumText(TChecksumAlgorithm::Xor16, {}), "0000");
    EXPECT_EQ(ChecksumText(TChecksumAlgorithm::Xor32, {}), "00000000");
}

TEST(Checksums, Crc32IsZlibs) {
    for (std::size_t n : Lengths) {
        const Bytes data = RandomBytes(n, static_cast<unsigned>(n));
        const auto expected = static_cast<std::uint32_t>(
            ::crc32(::crc32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
        EXPECT_EQ(Ours(TChecksumAlgorithm::Crc32, data), expected) << n << " bytes";
    }
}

TEST(Checksums, Crc16StandardIsArc) {
    for (std::size_t n : Lengths) {
        const Bytes data = RandomBytes(n, static_cast<unsigned>(n) + 100);
        EXPECT_EQ(Ours(TChecksumAlgorithm::Crc16Standard, data), Arc(data)) << n << " bytes";
    }
}

// The message-shifting form with two zero bytes appended is the augmented CCITT CRC that
// the catalogue lists as CRC-16/SPI-FUJITSU (AUG-CCITT).
TEST(Checksums, Crc16CcittWithTwoZeroBytesIsAugCcitt) {
    for (std::size_t n : Lengths) {
        Bytes data = RandomBytes(n, static_cast<unsigned>(n) + 200);
        const std::uint32_t expected = SpiFujitsu(data);
        data.push_back(0);
        data.push_back(0);
        EXPECT_EQ(Ours(TChecksumAlgorithm::Crc16Ccitt, data), expected) << n << " bytes";
    }
}

namespace {

// srec_cat appends the CRC of the bytes before `at` to the image; the value is read back.
std::uint32_t SrecCrc(const Bytes& data, const std::string& filter, int width) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto in = dir / ("zel-crc-in-" + std::to_string(::getpid()) + ".bin");
    const auto out = dir / ("zel-crc-out-" + std::to_string(::getpid()) + ".bin");
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    const std::string command = "srec_cat '" + in.string() + "' -binary " + filter + " " +
                                std::to_string(data.size()) + " -o '" + out.string() +
                                "' -binary 2>/dev/null";
    const int rc = std::system(command.c_str());
    std::ifstream f(out, std::ios::binary);
    Bytes image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    EXPECT_EQ(rc, 0) << command;
    const std::size_t n = static_cast<std::size_t>(width / 8);
    EXPECT_EQ(image.size(), data.size() + n) << command;
    if (image.size() != data.size() + n)
        return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < n; ++i) // big-endian filters for 16 bits, little for 32
        value = width == 16 ? (value << 8) | image[data.size() + i]
                            : value | (std::uint32_t(image[data.size() + i]) << (8 * i));
    return value;
}

} // namespace

TEST(Checksums, AgreeWithSrecCat) {
    if (std::system("srec_cat -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "srec_cat is not installed";
    for (std::size_t n : {std::size_t{1}, std::size_t{9}, std::size_t{300}}) {
        const Bytes data = n == 9 ? Check : RandomBytes(n, static_cast<unsigned>(n) + 300);
        EXPECT_EQ(Ours(TChecksumAlgorithm::Crc32, data), SrecCrc(data, "-crc32-l-e", 32)) << n;
        // srec_cat's CCITT CRC, augmented as it is by default, over the bytes followed by
        // two zero bytes is the message-shifting form over those bytes.
        Bytes padded = data;
        padded.insert(padded.end(), {0, 0});
        EXPECT_EQ(Ours(TChecksumAlgorithm::Crc16Ccitt, padded), SrecCrc(data, "-crc16-b-e", 16))
            << n;
    }
}

// XOR-16 and XOR-32 are the hash pack's own; their values worked out by hand from the
// definitions (rotate left by 5, then XOR the byte or the little-endian word).
struct XorCase {
    Bytes Data;
    std::uint32_t Xor16, Xor32;
};

TEST(Checksums, XorSumsByHand) {
    const XorCase cases[] = {
        // one byte: XOR-32 takes the word at the first byte, whose high byte is missing (0)
        {{0x5A}, 0x005A, 0x0000005A},
        // XOR-16: rotl(0x0001, 5) ^ 0x02; XOR-32: the one word 0x0201
        {{0x01, 0x02}, 0x0022, 0x00000201},
        // XOR-32, odd: 0x0201, then from the second byte: rotl(0x0201, 5) ^ 0x0302
        {{0x01, 0x02, 0x03}, 0x0443, 0x00004322},
        // XOR-16 rotates within 16 bits: rotl(0x1000, 5) = 0x0002
        {{0x80, 0x00, 0x00}, 0x0002, 0x00001000},
        // XOR-32 words 0x2211, 0x4433: rotl(0x2211, 5) ^ 0x4433
        {{0x11, 0x22, 0x33, 0x44}, 0x0E2C, 0x00040613},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x6C93, 0x03E0FC1F},
    };
    for (const XorCase& c : cases) {
        EXPECT_EQ(Ours(TChecksumAlgorithm::Xor16, c.Data), c.Xor16) << c.Data.size() << " bytes";
        EXPECT_EQ(Ours(TChecksumAlgorithm::Xor32, c.Data), c.Xor32) << c.Data.size() << " bytes";
    }
    // XOR-32 rotates within 32 bits: word 0x0001 rotated seven times by 5 lands on bit 3.
    Bytes words(16, 0);
    words[0] = 0x01;
    EXPECT_EQ(Ours(TChecksumAlgorithm::Xor32, words), 0x00000008u);
}

TEST(Checksums, NamesWordsAndWidths) {
    ASSERT_EQ(ChecksumKinds().size(), 5u);
    EXPECT_EQ(ChecksumKinds().front().Name, "CRC-16 Standard");
    EXPECT_EQ(FindChecksum("crc16-ccitt"), TChecksumAlgorithm::Crc16Ccitt);
    EXPECT_EQ(FindChecksum("xor-32"), TChecksumAlgorithm::Xor32);
    EXPECT_EQ(FindChecksum("md5"), std::nullopt);
    const Bytes small{0x01, 0x02};
    EXPECT_EQ(ChecksumText(TChecksumAlgorithm::Xor16, small), "0022");
    EXPECT_EQ(ChecksumText(TChecksumAlgorithm::Xor32, small), "00000201");
}

} // namespace zel::test
