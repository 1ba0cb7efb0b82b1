// The one whole-file writer: a failing or killed write leaves the old file or the whole new
// one, and a killed run's temporary file is removed by the next write.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/WholeFile.h"
#include "platform/FileStorePosix.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files of folder other than keep.
std::vector<std::string> Others(const fs::path& folder, const std::string& keep) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != keep)
            names.push_back(entry.path().filename().string());
    return names;
}

// Writes the first half of every file, then fails as a full disk does, or kills the
// process as kill -9 would.
class THalfStore final : public TFileStore {
public:
    explicit THalfStore(bool kill) : kill_(kill) {}
    std::error_code WriteNew(const fs::path& path, std::string_view content, fs::perms) override {
        std::ofstream(path, std::ios::binary).write(content.data(), content.size() / 2);
        if (kill_)
            ::raise(SIGKILL);
        return std::make_error_code(std::errc::no_space_on_device);
    }
    void SyncFolder(const fs::path&) override {}
    std::string ProcessTag() override { return system_.ProcessTag(); }
    bool TagAlive(std::string_view tag) override { return system_.TagAlive(tag); }

private:
    bool kill_;
    platform::TPosixFileStore system_;
};

class WholeFile : public ::testing::Test {
protected:
    WholeFile() {
        folder_ = fs::temp_directory_path() / ("zel-wholefile-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        target_ = folder_ / "flash.hex";
        std::ofstream(target_) << old_;
    }
    ~WholeFile() override { fs::remove_all(folder_); }

    platform::TPosixFileStore system_;
    fs::path folder_;
    fs::path target_;
    const std::string old_ = ":00000001FF\r\n";
    const std::string new_ = std::string(4096, 'N');
};

TEST_F(WholeFile, ReplacesTheFileWholeAndKeepsItsMode) {
    fs::permissions(target_,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteWholeFile(system_, target_.string(), new_);
    EXPECT_EQ(Read(target_), new_);
    EXPECT_EQ(fs::status(target_).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(Others(folder_, "flash.hex").empty());
    // A new file gets what the umask gives a new file.
    const mode_t mask = ::umask(022);
    WriteWholeFile(system_, (folder_ / "new.hex").string(), new_);
    ::umask(mask);
    EXPECT_EQ(fs::status(folder_ / "new.hex").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST_F(WholeFile, ALinkKeepsPointingAtTheReplacedFile) {
    fs::create_symlink(target_, folder_ / "link.hex");
    WriteWholeFile(system_, (folder_ / "link.hex").string(), new_);
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.hex"));
    EXPECT_EQ(Read(target_), new_);
}

TEST_F(WholeFile, AFailingWriteLeavesTheOldFileAndNoTemporaryOne) {
    THalfStore full(false);
    try {
        WriteWholeFile(full, target_.string(), new_);
        ADD_FAILURE() << "the write reported success";
    } catch (const EWholeFileWrite& e) {
        EXPECT_EQ(e.Reason(), "No space left on device");
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write \"" + target_.string() + "\": No space left on device");
    }
    EXPECT_EQ(Read(target_), old_);
    EXPECT_TRUE(Others(folder_, "flash.hex").empty());

    // No folder to write in: the system's reason.
    EXPECT_THROW(WriteWholeFile(PlainFileStore(), (folder_ / "none" / "x.hex").string(), new_),
                 EWholeFileWrite);
}

// A pipe named as the target (standard output as /dev/stdout) is written in place: it stays
// a pipe, its reader gets every byte, and nothing is left in its folder.
TEST_F(WholeFile, APipeIsWrittenInPlace) {
    const fs::path fifo = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = Read(fifo); });
    WriteWholeFile(system_, fifo.string(), new_);
    reader.join();
    EXPECT_EQ(received, new_);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Others(folder_, "flash.hex"), std::vector<std::string>{"pipe"});
}

// kill -9 in the middle of the write: the old file stays whole, and the next write (of a
// process that is not the dead one) removes what the dead one left.
TEST_F(WholeFile, AKilledWriterLeavesTheOldFileAndItsLitterIsSweptNextTime) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        THalfStore killer(true);
        WriteWholeFile(killer, target_.string(), new_);
        ::_exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Read(target_), old_);
    const auto litter = Others(folder_, "flash.hex");
    ASSERT_EQ(litter.size(), 1u);
    EXPECT_TRUE(litter[0].starts_with(TemporaryPrefix(target_) + std::to_string(child) + "-"))
        << litter[0];

    // A temporary file of a process that still runs (this one's parent) is left alone.
    const fs::path live = folder_ / (TemporaryPrefix(target_) + std::to_string(::getppid()) + "-0");
    std::ofstream(live) << "in progress";

    WriteWholeFile(system_, target_.string(), new_);
    EXPECT_EQ(Read(target_), new_);
    EXPECT_EQ(Others(folder_, "flash.hex"), std::vector<std::string>{live.filename().string()});
}

} // namespace
} // namespace zel
