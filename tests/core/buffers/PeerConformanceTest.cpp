// Conformance with srecord's srec_cat, which reads and writes every text format here: files
// it writes load to the bytes of its binary output, and files written here read back in it
// to the same bytes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BufferTestUtil.h"
#include "buffers/FileLoader.h"

extern char** environ;

namespace zel {
namespace {

using testutil::MakeBuffer;

constexpr const char* kSrecCat = "/usr/bin/srec_cat";

// Runs a program with an argument vector (no shell); its exit code, or -1.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // srec_cat warns on stderr about files without a header record; keep the log quiet.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PeerConformance : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kSrecCat, X_OK) != 0)
            GTEST_SKIP() << "srec_cat is not installed";
    }

    // An image with gaps, 0x00 and 0xFF bytes inside data, both sides of 64 KiB boundaries
    // and a trailing byte at the end of the buffer.
    static THexList Image(std::uint32_t size) {
        THexList buffer = MakeBuffer(size);
        auto put = [&](std::uint32_t first, std::uint32_t last) {
            for (std::uint32_t a = first; a <= last && a < size; ++a)
                buffer.SetValue(a, testutil::PatternByte(a));
        };
        put(0x0000, 0x0003);
        put(0x0010, 0x0247);
        buffer.SetValue(0x0100, 0x00);
        put(0x1001, 0x1001);
        put(0x7FFE, 0x8001);
        put(0xFFF8, 0x10007);
        put(0x1FFFF, 0x20000);
        put(0x2ABCD, 0x2AC10);
        buffer.SetValue(size - 1, 0x42);
        return buffer;
    }

    // srec_cat's reading of file in format (its options), as bytes over [0, size).
    std::vector<std::uint8_t> PeerRead(const std::string& file,
                                       const std::vector<std::string>& format, std::uint32_t size) {
        std::string out = dir.File("peer.bin");
        std::vector<std::string> args = Concat({kSrecCat, file}, format);
        args = Concat(args, {"-fill", "0xFF", "0", std::to_string(size), "-o", out, "-binary"});
        EXPECT_EQ(RunProgram(args), 0) << file;
        std::string bytes = testutil::ReadFile(out);
        bytes.resize(size, '\xFF');
        return {bytes.begin(), bytes.end()};
    }

    // srec_cat writes the binary image as a file in format (its options), gaps left out.
    // Word formats need whole words: a lone byte is padded with 0xFF to its word.
    std::string PeerWrite(THexList image, const std::vector<std::string>& format,
                          bool wholeWords = false) {
        std::string bin = dir.File("image.bin");
        EXPECT_EQ(TFileLoader::SaveBinaryFile(PlainFileStore(), bin, image), SaveOK);
        std::string out = dir.File("peer.txt");
        std::vector<std::string> args = {kSrecCat, bin, "-binary", "-unfill", "0xFF", "1"};
        if (wholeWords)
            args = Concat(args, {"-fill", "0xFF", "-within", bin, "-binary", "-unfill", "0xFF", "1",
                                 "-range-padding", "2"});
        args = Concat(args, {"-o", out});
        EXPECT_EQ(RunProgram(Concat(args, format)), 0);
        return out;
    }

    testutil::TScratchDir dir;
};

struct PeerFormat {
    const char* name;
    std::vector<std::string> write; // srec_cat output options
    std::vector<std::string> read;  // srec_cat input options for the same format
    std::uint32_t size;
    FileTypeCode detected;
};

const std::vector<PeerFormat>& PeerFormats() {
    static const std::vector<PeerFormat> formats = {
        {"IntelLinear", {"-intel"}, {"-intel"}, 0x40000, ftIntelHex32},
        {"IntelSegmented", {"-intel", "-address-length=3"}, {"-intel"}, 0x40000, ftIntelMCS86},
        {"Intel16Bit", {"-intel", "-address-length=2"}, {"-intel"}, 0x10000, ftIntelIntellex},
        {"MotorolaS1", {"-motorola"}, {"-motorola"}, 0x10000, ftMotorolaEXORciser},
        {"MotorolaS2",
         {"-motorola", "-address-length=3"},
         {"-motorola"},
         0x40000,
         ftMotorolaEXORmacs},
        {"MotorolaS3", {"-motorola", "-address-length=4"}, {"-motorola"}, 0x40000, ftMotorola32},
        {"Tektronix", {"-tektronix"}, {"-tektronix"}, 0x10000, ftTektronix},
        {"ExtendedTektronix",
         {"-tektronix-extended"},
         {"-tektronix-extended"},
         0x40000,
         ftExtendedTektronix},
        // srec_cat writes Atmel Generic words up to 128 KiB only (it reads wider ones).
        {"AtmelGeneric", {"-atmel-generic-be"}, {"-atmel-generic-be"}, 0x20000, ftAtmelGeneric16},
    };
    return formats;
}

TEST_F(PeerConformance, FilesWrittenByThePeerLoadToItsBytes) {
    for (const PeerFormat& f : PeerFormats()) {
        SCOPED_TRACE(f.name);
        THexList image = Image(f.size);
        std::string file = PeerWrite(image, f.write, f.detected == ftAtmelGeneric16);
        std::vector<std::uint8_t> expected = PeerRead(file, f.read, f.size);
        ASSERT_EQ(expected, testutil::Bytes(image)) << "the peer's own round trip";

        EXPECT_EQ(TFileLoader::DetectFileType(file), f.detected);
        THexList loaded = MakeBuffer(f.size);
        ASSERT_EQ(TFileLoader::LoadFile(file, loaded), LoadOK);
        EXPECT_EQ(testutil::Bytes(loaded), expected);
    }
}

// Peers end 24-bit files with S8 and 32-bit files with S7, after an S5 record count, when a
// start address is given (avr-objcopy always gives one).
TEST_F(PeerConformance, MotorolaFilesWithStartAddressAndRecordCountLoad) {
    struct Case {
        const char* length;
        FileTypeCode detected;
    };
    for (auto [length, detected] :
         {Case{"-address-length=3", ftMotorolaEXORmacs}, Case{"-address-length=4", ftMotorola32}}) {
        SCOPED_TRACE(length);
        THexList image = Image(0x40000);
        std::string file =
            PeerWrite(image, {"-motorola", length, "-execution-start-address", "0x20000"});
        EXPECT_EQ(TFileLoader::DetectFileType(file), detected);
        THexList loaded = MakeBuffer(0x40000);
        ASSERT_EQ(TFileLoader::LoadFile(file, loaded), LoadOK);
        EXPECT_EQ(testutil::Bytes(loaded), testutil::Bytes(image));
    }
}

TEST_F(PeerConformance, FilesWrittenHereReadBackInThePeer) {
    struct Case {
        FileTypeCode code;
        std::vector<std::string> read;
        std::uint32_t size;
    };
    const Case cases[] = {
        {ftIntelIntellex, {"-intel"}, 0x40000},
        {ftMotorolaEXORciser, {"-motorola"}, 0x10000},
        {ftMotorolaEXORmacs, {"-motorola"}, 0x40000},
        {ftExtendedTektronix, {"-tektronix-extended"}, 0x40000},
        {ftTektronix, {"-tektronix"}, 0x10000},
        {ftAtmelGeneric16, {"-atmel-generic-be"}, 0x40000},
        // Atmel Generic 8-bit has no srec_cat counterpart; the round-trip tests cover it.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TFileLoader::FileTypeName(c.code));
        THexList image = Image(c.size);
        std::string file = dir.File("ours.txt");
        ASSERT_EQ(TFileLoader::SaveFile(PlainFileStore(), file, image, c.code), SaveOK);
        EXPECT_EQ(PeerRead(file, c.read, c.size), testutil::Bytes(image));
    }
}

// Atmel Generic lines show each word high byte first, as the AVR assembler writes them;
// srec_cat's plain -atmel-generic takes the low byte first, so only its -be form agrees.
TEST_F(PeerConformance, AtmelGenericShowsWordsHighByteFirstUnlikeThePeersDefault) {
    THexList image = MakeBuffer(16);
    image.SetValue(0, 0x0C);
    image.SetValue(1, 0x94);
    std::string file = dir.File("ours.gen");
    ASSERT_EQ(TFileLoader::SaveFile(PlainFileStore(), file, image, ftAtmelGeneric16), SaveOK);
    EXPECT_EQ(testutil::ReadFile(file), "000000:940C\r\n");
    std::vector<std::uint8_t> swapped = PeerRead(file, {"-atmel-generic"}, 2);
    EXPECT_EQ(swapped, (std::vector<std::uint8_t>{0x94, 0x0C}));
    std::vector<std::uint8_t> same = PeerRead(file, {"-atmel-generic-be"}, 2);
    EXPECT_EQ(same, (std::vector<std::uint8_t>{0x0C, 0x94}));
}

// Our S2 files end with S9, the one end record this system writes; the peer accepts it.
TEST_F(PeerConformance, MotorolaS2FileEndingWithS9ReadsInThePeer) {
    THexList image = MakeBuffer(0x20000);
    image.SetValue(0x10000, 0xBB);
    std::string file = dir.File("ours.s");
    ASSERT_EQ(TFileLoader::SaveFile(PlainFileStore(), file, image, ftMotorolaEXORmacs), SaveOK);
    EXPECT_EQ(testutil::ReadFile(file), "S205010000BB3E\r\nS9030000FC\r\n");
    EXPECT_EQ(PeerRead(file, {"-motorola"}, 0x20000), testutil::Bytes(image));
}

} // namespace
} // namespace zel
