// Conversion without a programmer: every format read and written by the program, every
// pair, byte for byte.
#include "cli/CliRun.h"

#include <array>
#include <filesystem>

namespace zel::test {
namespace {

struct TFormat {
    const char* Word;
    FileTypeCode Code;
};

constexpr std::array<TFormat, 7> Formats{{
    {"intel", ftIntelIntellex},
    {"motorola", ftMotorolaEXORciser},
    {"ext-tektronix", ftExtendedTektronix},
    {"tektronix", ftTektronix},
    {"generic16", ftAtmelGeneric16},
    {"generic8", ftAtmelGeneric8},
    {"binary", ftBinary},
}};

constexpr std::uint32_t FlashSize = 8192; // ATmega8

TEST_F(CliTest, ConvertsBetweenEveryPairOfFormatsOffline) {
    const THexList image = Pattern(FlashSize, 5);
    for (const TFormat& from : Formats) {
        const std::string source = Write(image, from.Code, std::string("source.") + from.Word);
        for (const TFormat& to : Formats) {
            SCOPED_TRACE(std::string(from.Word) + " to " + to.Word);
            const std::string target = File(std::string("target.") + to.Word);
            const TCliResult r = Run({"--offline", "--device", "ATmega8", "load-flash", source,
                                      "save-flash", target + ":" + to.Word});
            ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
            EXPECT_TRUE(SameBytes(image, Load(target, FlashSize, to.Code == ftBinary)));
        }
    }
}

TEST_F(CliTest, SavesIntelByDefaultAndTakesTheFormatWordInAnyCase) {
    const THexList image = Pattern(FlashSize, 6);
    const std::string source = Write(image, ftMotorola32, "source.s");
    const TCliResult r =
        Run({"--offline", "--device", "atmega8", "load-flash", source, "save-flash",
             File("plain.hex"), "save-flash", File("upper.tek") + ":TEKTRONIX"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_EQ(TFileLoader::DetectFileType(File("plain.hex")), ftIntelIntellex);
    EXPECT_EQ(TFileLoader::DetectFileType(File("upper.tek")), ftTektronix);
    EXPECT_TRUE(SameBytes(image, Load(File("upper.tek"), FlashSize, false)));
}

} // namespace
} // namespace zel::test

namespace zel::test {
namespace {

// Tektronix has 4-digit addresses: 256 KiB cannot be written, nothing is, and the run ends.
TEST_F(CliTest, RefusesAFormatThatCannotHoldTheImage) {
    const THexList image = Pattern(256 * 1024, 7);
    const std::string source = Write(image, ftIntelHex32, "large.hex");
    const std::string target = File("large.tek");
    const TCliResult r =
        Run({"--offline", "--device", "ATmega2560", "load-flash", source, "save-flash",
             target + ":tektronix", "save-flash", File("large.s") + ":motorola"});
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    EXPECT_EQ(r.OutLines().back(), "Flash: File Save failed (" + target +
                                       ") - data beyond the address range of the format; "
                                       "nothing written");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(File("large.s")));
}

} // namespace
} // namespace zel::test
