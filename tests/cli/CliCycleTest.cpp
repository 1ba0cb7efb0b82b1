// A full cycle on the simulated board: load, erase, program, verify, then clear the
// buffer, read the chip back and save it; the saved file must hold what was loaded.
#include "cli/CliRun.h"

#include "devices/DeviceObj.h"
#include "programmer/HardwareRegistry.h"

#include <algorithm>

namespace zel::test {
namespace {

struct TCycleCase {
    const char* Device;
    std::string_view Hardware;
};

void PrintTo(const TCycleCase& c, std::ostream* os) {
    *os << c.Device << " on " << c.Hardware;
}

bool HasLine(const TCliResult& r, std::string_view start) {
    const auto lines = r.OutLines();
    return std::any_of(lines.begin(), lines.end(),
                       [start](const std::string& l) { return l.starts_with(start); });
}

class CliCycleTest : public CliTest {
protected:
    void Cycle(const TCycleCase& c, const std::string& simulate);
};

class CliCycle : public CliCycleTest, public ::testing::WithParamInterface<TCycleCase> {};

TEST_P(CliCycle, ProgramsVerifiesAndReadsBackFlashAndEeprom) {
    Cycle(GetParam(), "--simulate");
}

void CliCycleTest::Cycle(const TCycleCase& c, const std::string& simulate) {
    const TDevice* device = DeviceCatalogue().FindDevice(c.Device, 4);
    ASSERT_NE(device, nullptr);
    const THexList flash = Pattern(device->FlashSize, 11);
    const THexList eeprom = Pattern(device->EepromSize, 12);
    const std::string flashIn = Write(flash, ftIntelHex32, "in.hex");
    const std::string eepromIn = Write(eeprom, ftMotorola32, "in.eep");
    const std::string flashOut = File("flash-back.hex"), eepromOut = File("eeprom-back.s");

    const TCliResult r = Run({simulate,
                              "--hardware",
                              std::string(c.Hardware),
                              "--device",
                              device->Name,
                              "load-flash",
                              flashIn,
                              "load-eeprom",
                              eepromIn,
                              "erase",
                              "program-flash",
                              "verify-flash",
                              "program-eeprom",
                              "verify-eeprom",
                              "clear-flash",
                              "clear-eeprom",
                              "read-flash",
                              "read-eeprom",
                              "save-flash",
                              flashOut,
                              "save-eeprom",
                              eepromOut + ":motorola"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(HasLine(r, "ISP Initialized; Detected Device: " + device->Name +
                               " with Signature: " + device->Signatures.front() + " - "))
        << r.Out;
    for (auto line :
         {"Erase: Complete - ", "Flash: Programming Complete - ", "Flash: Verify Complete - ",
          "EEPROM: Programming Complete - ", "EEPROM: Verify Complete - ",
          "Flash: Read Complete - ", "EEPROM: Read Complete - "})
        EXPECT_TRUE(HasLine(r, line)) << line << "\n" << r.Out;
    EXPECT_TRUE(SameBytes(flash, Load(flashOut, device->FlashSize, false)));
    EXPECT_TRUE(SameBytes(eeprom, Load(eepromOut, device->EepromSize, false)));
}

INSTANTIATE_TEST_SUITE_P(Lpt, CliCycle,
                         ::testing::Values(TCycleCase{"AT90S8515", LptHardwareName},
                                           TCycleCase{"ATmega8", LptHardwareName},
                                           TCycleCase{"ATmega2560", LptHardwareName}));
INSTANTIATE_TEST_SUITE_P(Com, CliCycle,
                         ::testing::Values(TCycleCase{"AT90S8515", ComHardwareName},
                                           TCycleCase{"ATmega8", ComHardwareName},
                                           TCycleCase{"ATmega2560", ComHardwareName}));

// The serial entry through a pseudo-terminal and the termios code, on real time.
TEST_F(CliCycleTest, RunsTheCycleOverAPseudoTerminal) {
    Cycle(TCycleCase{"ATmega8", ComHardwareName}, "--simulate=pty");
}

} // namespace
} // namespace zel::test
