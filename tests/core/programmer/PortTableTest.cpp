// COM names, the port table with its pins, and the natural order of device names.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/TextCase.h"
#include "programmer/SerialPorts.h"
#include "settings/ISPSettings.h"

namespace zel {
namespace {

TEST(PortTable, ComNamesAndTheirNumbers) {
    EXPECT_EQ(ComPortDeviceName(1), "COM1");
    EXPECT_EQ(ComPortDeviceName(3), "COM3");
    EXPECT_EQ(ComPortDeviceName(4), "\\\\.\\COM4");
    for (auto [name, number] : {std::pair<const char*, int>{"COM1", 1},
                                {"com12", 12},
                                {"\\\\.\\COM4", 4},
                                {"COM", 0},
                                {"COMX", 0},
                                {"LPT1", 0},
                                {"COM1a", 0},
                                {"", 0}})
        EXPECT_EQ(ComPortNumber(name), number) << name;
}

TEST(PortTable, DevicesInOrderThenPins) {
    const std::vector<std::string> devices = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0"};
    auto table = BuildComPortTable(devices, {});
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].Name, "COM1");
    EXPECT_EQ(table[2].Name, "COM3");
    EXPECT_EQ(table[2].Path, "/dev/ttyACM0");

    table = BuildComPortTable(devices, {{2, "/dev/serial/by-id/usb-board"}, {7, "/dev/pts/4"}});
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1].Path, "/dev/serial/by-id/usb-board");
    EXPECT_EQ(table[3].Name, "COM7");
    EXPECT_EQ(table[3].Path, "/dev/pts/4");
}

TEST(PortTable, StoredPinsAndProgramPinsResolveNames) {
    TSerialPorts ports;
    ports.SetLister([] { return std::vector<std::string>{"/dev/ttyUSB0"}; });
    TISPSettings settings;
    settings.PutSetting("comports", "com2", EnvironmentStore, "/dev/serial/by-id/x");
    settings.PutSetting("COMPORTS", "COM3", EnvironmentStore, "/dev/ttyACM9");
    settings.PutSetting("COMPORTS", "junk", EnvironmentStore, "/dev/null");
    ports.LoadPins(settings);
    ports.SetPin(3, "/dev/pts/8"); // the program's pin wins
    EXPECT_EQ(ports.Resolve("COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(ports.Resolve("COM2"), "/dev/serial/by-id/x");
    EXPECT_EQ(ports.Resolve("COM3"), "/dev/pts/8");
    EXPECT_EQ(ports.Resolve("\\\\.\\COM4"), "");
    EXPECT_EQ(ports.Resolve("/dev/ttyS3"), "/dev/ttyS3");
    EXPECT_EQ(ports.Table().size(), 3u);
    ports.SetPin(3, "");
    EXPECT_EQ(ports.Resolve("COM3"), "/dev/ttyACM9");
    ports.ClearPins();
    ports.SetLister({});
    EXPECT_EQ(ports.Resolve("COM1"), "");
}

TEST(PortTable, NaturalOrder) {
    std::vector<std::string> names = {"/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyUSB1",
                                      "/dev/ttyUSB02", "/dev/ttyUSB"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LessNatural(a, b); });
    EXPECT_EQ(names.front(), "/dev/ttyUSB");
    EXPECT_EQ(names[1], "/dev/ttyUSB1");
    EXPECT_EQ(names.back(), "/dev/ttyUSB10");
    EXPECT_FALSE(LessNatural("ttyS9", "ttyS9"));
    EXPECT_TRUE(LessNatural("ttyS9", "ttyS10"));
}

} // namespace
} // namespace zel
