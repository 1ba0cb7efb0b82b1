#pragma once
// Runs the real zel-isp-cli program with its own configuration folder and captures its
// exit code, standard output and standard error.

#include "buffers/FileLoader.h"
#include "buffers/HexList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zel::test {

struct TCliResult {
    int Code = -1;
    std::string Out;
    std::string Err;
    std::vector<std::string> OutLines() const;
    std::vector<std::string> ErrLines() const;
};

class CliTest : public ::testing::Test {
protected:
    CliTest();
    ~CliTest() override;

    // The program with these arguments; XDG_CONFIG_HOME is this test's folder. Standard
    // input reads `input` (nothing when empty). With closedOutput its standard output is a
    // pipe nobody reads (as `| head -1` once head has ended), SIGPIPE at its default. A
    // program ended by a signal gets 128 + the signal.
    TCliResult Run(const std::vector<std::string>& args, const std::string& input = {},
                   bool closedOutput = false);
    // The same, sending SIGINT (Ctrl+C) `delayMs` after a line of its standard output
    // starting with `line` came; the output is read as it comes.
    TCliResult RunInterrupted(const std::vector<std::string>& args, const std::string& line,
                              int delayMs = 0);

    std::string File(const std::string& name) const { return (folder_ / name).string(); }
    std::string ConfigFile() const { return (folder_ / "config/zel-isp/registry.reg").string(); }

    // An image of `size` bytes: a varied pattern in a few ranges with erased gaps between.
    static THexList Pattern(std::uint32_t size, std::uint32_t seed);
    // `image` written in `code` (1..10 text formats, ftBinary the raw image).
    std::string Write(const THexList& image, FileTypeCode code, const std::string& name);
    // The file loaded into a buffer of `size` bytes; fails the test when it cannot be read.
    static THexList Load(const std::string& path, std::uint32_t size, bool binary);

    std::filesystem::path folder_;
};

// The lines of a text file (none when it cannot be read).
std::vector<std::string> FileLines(const std::string& path);
// The comma-separated fields of a production log record (no field of the tests' is quoted).
std::vector<std::string> CsvFields(const std::string& line);

// Every address of both images holds the same value (the first difference is reported).
::testing::AssertionResult SameBytes(const THexList& expected, const THexList& actual);

} // namespace zel::test
