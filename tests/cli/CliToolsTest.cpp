// The production tools in batch mode: the simulated chip's calibration byte placed and
// programmed, a serial number that reads back from the chip, the checksum printouts, the
// fills, and the refusals.
#include "cli/CliRun.h"

#include "sim/SimBoard.h"
#include "tools/Checksums.h"

#include <algorithm>

namespace zel::test {
namespace {

using CliTools = CliTest;

const std::string Blink = ZEL_SOURCE_DIR "/examples/blink/blink.hex";

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(CliTools, CalibrationByteAtTheEndOfFlashReadBackFromTheChip) {
    const std::string out = File("out.hex");
    const TCliResult r = Run({"--simulate", "--device", "ATtiny13", "load-flash", Blink,
                              "copy-calibration=end-of-flash", "erase", "program-flash",
                              "verify-flash", "read-flash", "save-flash", out, "read-calibration"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    const std::uint8_t chip = sim::TSimBoard::ForDeviceName("ATtiny13")->Chip().CalibrationByte(0);
    const THexList flash = Load(out, 1024, false);
    EXPECT_EQ(flash.GetValue(1023), chip);
    EXPECT_EQ(flash.GetValue(1022), 0xFF);
    char text[32];
    std::snprintf(text, sizeof text, "0x000=%02X", chip);
    EXPECT_TRUE(Has(r.OutLines(), "Calibration Bytes are: ")) << r.Out;
    EXPECT_TRUE(Has(r.OutLines(), text)) << r.Out;
    EXPECT_TRUE(Has(r.OutLines(), "Calibration byte(s): Added to selected location - 00:00"));
}

TEST_F(CliTools, FourCalibrationBytesAtACustomEepromAddress) {
    const std::string out = File("ee.hex");
    const TCliResult r = Run(
        {"--simulate", "--device", "ATmega8", "copy-calibration=eeprom,1F", "save-eeprom", out});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    const auto board = sim::TSimBoard::ForDeviceName("ATmega8");
    const THexList eeprom = Load(out, 512, false);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(eeprom.GetValue(0x1C + i), board->Chip().CalibrationByte(i)) << i;
}

TEST_F(CliTools, SerialStoredInEepromReadsBackFromTheChip) {
    const std::string out = File("serial.hex");
    const TCliResult r =
        Run({"--simulate", "--device", "ATmega8", "--serial-mode", "eeprom", "--serial-size=3",
             "--serial-location", "1F0", "serial=d:1193046", "store-serial", "program-eeprom",
             "clear-eeprom", "read-eeprom", "save-eeprom", out});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_TRUE(Has(r.OutLines(), "Serial Number: 123456 stored in EEPROM at 0001F0 - 00:00"))
        << r.Out;
    const THexList eeprom = Load(out, 512, false);
    EXPECT_EQ(eeprom.GetValue(0x1EF), 0xFF);
    EXPECT_EQ(eeprom.GetValue(0x1F0), 0x12);
    EXPECT_EQ(eeprom.GetValue(0x1F1), 0x34);
    EXPECT_EQ(eeprom.GetValue(0x1F2), 0x56);
    EXPECT_EQ(eeprom.GetValue(0x1F3), 0xFF);
}

TEST_F(CliTools, SerialTooBigForItsSizeEndsTheRun) {
    const TCliResult r = Run({"--simulate", "--device", "ATmega8", "--serial-mode", "flash",
                              "serial=12345", "store-serial", "program-flash"});
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    EXPECT_EQ(r.OutLines().back(),
              "Serial Number: 12345 does not fit in 2 Byte, nothing was stored");
    EXPECT_NE(r.Err.find("steps skipped: program-flash"), std::string::npos) << r.Err;
    const TCliResult off = Run({"--simulate", "--device", "ATmega8", "store-serial"});
    EXPECT_EQ(off.Code, 1);
    EXPECT_NE(off.Err.find("serial numbering is Disabled"), std::string::npos) << off.Err;
}

TEST_F(CliTools, ChecksumsOfOneAlgorithmAndTheTable) {
    const TCliResult r = Run({"--simulate", "--device", "ATmega8", "checksums=crc32", "checksums"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    const std::vector<std::uint8_t> cleared(8192, 0xFF);
    const std::string whole = ChecksumText(TChecksumAlgorithm::Crc32, cleared);
    EXPECT_TRUE(Has(r.OutLines(), "Checksum: CRC-32")) << r.Out;
    EXPECT_TRUE(Has(r.OutLines(), "  Flash Buffer:   " + whole)) << r.Out;
    EXPECT_TRUE(Has(r.OutLines(), "  Used Flash:     00000000")) << r.Out;
    const auto lines = r.OutLines();
    const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("Checksum:  ");
    });
    ASSERT_NE(header, lines.end()) << r.Out;
    ASSERT_GE(lines.end() - header, 6);
    EXPECT_TRUE(header[1].starts_with("CRC-16 Standard   ")) << header[1];
    EXPECT_TRUE(header[3].starts_with("CRC-32            " + whole + "  ")) << header[3];
    EXPECT_TRUE(header[5].starts_with("XOR-32 ")) << header[5];
}

TEST_F(CliTools, FillsCountWhatTheyWrite) {
    const std::string pages = File("pages.bin"), paged = File("paged.bin"), random = File("r.bin");
    const TCliResult r = Run({"--simulate", "--device", "ATmega16", "fill-pages=2", "save-flash",
                              pages + ":binary", "clear-flash", "fill-paged", "save-flash",
                              paged + ":binary", "fill-random", "save-flash", random + ":binary"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    auto used = [](const THexList& b) {
        return std::count_if(b.Values().begin(), b.Values().end(),
                             [](auto v) { return v != 0xFF; });
    };
    const THexList p = Load(pages, 16384, true);
    EXPECT_EQ(used(p), 256);
    EXPECT_EQ(p.GetValue(0x100), 0xFF);
    const THexList q = Load(paged, 16384, true);
    EXPECT_EQ(q.GetValue(0x7F), 0xDE); // page 0's second marker, 128-byte pages
    EXPECT_EQ(used(Load(random, 16384, true)), 16384);
}

TEST_F(CliTools, UsageErrors) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"serial=12G4"},
                                                 {"serial=100000000"},
                                                 {"serial"},
                                                 {"copy-calibration=flash"},
                                                 {"copy-calibration=end-of-flash,10"},
                                                 {"copy-calibration=middle"},
                                                 {"checksums=md5"},
                                                 {"fill-pages=two"},
                                                 {"fill-pages"},
                                                 {"--serial-size", "5"},
                                                 {"--serial-mode=rom"},
                                                 {"--serial-location", "1000000"}}) {
        std::vector<std::string> full{"--simulate"};
        full.insert(full.end(), args.begin(), args.end());
        const TCliResult r = Run(full);
        EXPECT_EQ(r.Code, 2) << args.front() << r.Err;
    }
    // A custom address beyond the memory is refused before the form could clamp it.
    const TCliResult r = Run({"--simulate", "--device", "ATtiny13", "copy-calibration=flash,400"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("beyond the Flash of ATtiny13"), std::string::npos) << r.Err;
}

} // namespace
} // namespace zel::test
