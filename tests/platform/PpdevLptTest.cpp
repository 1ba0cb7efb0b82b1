// The ppdev driver kit without a parallel port: what the user is told when it fails.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/PpdevLpt.h"

namespace zel::platform {
namespace {

namespace fs = std::filesystem;

class PpdevLptTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zel-ppdev-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string pattern() const { return (dir / "parport%d").string(); }
    fs::path dir;
};

TEST_F(PpdevLptTest, NoDeviceNamesTheModule) {
    TPpdevLpt kit(pattern(), (dir / "base%d").string());
    kit.Open();
    EXPECT_FALSE(kit.IsOpen());
    EXPECT_EQ(kit.PortCount(), 0);
    EXPECT_NE(kit.FailureHint().find("modprobe ppdev"), std::string::npos) << kit.FailureHint();
    kit.SelectPort(1);
    EXPECT_EQ(kit.BaseAddress(), 0);
}

TEST_F(PpdevLptTest, UnreadableDeviceNamesTheGroupOfTheNode) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    std::ofstream(dir / "parport0").put('x');
    fs::permissions(dir / "parport0", fs::perms::none);
    TPpdevLpt kit(pattern(), (dir / "base%d").string());
    kit.Open();
    EXPECT_FALSE(kit.IsOpen());
    // The file's group is the user's own here; on a system it is lp or whatever owns the node.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "parport0").c_str(), &st), 0);
    const group* owner = ::getgrgid(st.st_gid);
    ASSERT_NE(owner, nullptr);
    const std::string name = owner->gr_name;
    EXPECT_NE(kit.FailureHint().find("the " + name + " group (sudo usermod -aG " + name),
              std::string::npos)
        << kit.FailureHint();
}

TEST_F(PpdevLptTest, PortThatCannotBeClaimedIsNotUsable) {
    // A plain file opens but refuses the claim, as a port held by another driver would.
    std::ofstream(dir / "parport1").put('x');
    TPpdevLpt kit(pattern(), (dir / "base%d").string());
    kit.Open();
    EXPECT_FALSE(kit.IsOpen());
    EXPECT_EQ(kit.PortCount(), 2);
    EXPECT_NE(kit.FailureHint().find((dir / "parport1").string()), std::string::npos)
        << kit.FailureHint();
    kit.SelectPort(2);
    EXPECT_EQ(kit.BaseAddress(), 0);
    kit.SetPin(16, true); // no claimed port: ignored
    EXPECT_FALSE(kit.GetPin(16));
    EXPECT_EQ(kit.ReadEcr(), 0);
}

} // namespace
} // namespace zel::platform
