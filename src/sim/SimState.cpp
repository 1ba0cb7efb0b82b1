#include "sim/SimState.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zel::sim {

namespace {

constexpr const char* Header = "ZEL-ISP simulated chip, state 1";
constexpr std::size_t RowBytes = 32;
constexpr char Digits[] = "0123456789ABCDEF";

std::string Named(const std::string& path, const std::string& why) {
    return "chip state \"" + path + "\": " + why;
}

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw std::runtime_error(Named(path, why));
}

void PutHex(std::string& out, std::uint32_t value, int digits) {
    for (int d = digits - 1; d >= 0; --d)
        out += Digits[(value >> (4 * d)) & 0xF];
}

void PutMemory(std::string& out, const char* name, std::span<const std::uint8_t> memory) {
    out += name;
    out += ' ';
    out += std::to_string(memory.size());
    out += '\n';
    for (std::size_t at = 0; at < memory.size(); at += RowBytes) {
        const std::size_t n = std::min(RowBytes, memory.size() - at);
        bool blank = true;
        for (std::size_t i = 0; i < n; ++i)
            blank = blank && memory[at + i] == 0xFF;
        if (blank)
            continue;
        PutHex(out, static_cast<std::uint32_t>(at), 6);
        out += ' ';
        for (std::size_t i = 0; i < n; ++i)
            PutHex(out, memory[at + i], 2);
        out += '\n';
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

class TReader {
public:
    TReader(std::istream& in, const std::string& path) : in_(in), path_(path) {}

    std::string Line() {
        std::string line;
        if (!std::getline(in_, line))
            Bad("ends early");
        ++number_;
        return line;
    }
    [[noreturn]] void Bad(const std::string& why) const {
        throw std::invalid_argument(Named(path_, "line " + std::to_string(number_) + ": " + why));
    }
    // Reads "NAME SIZE" and the rows after it into memory, up to the next section's line.
    std::string Memory(const std::string& first, const char* name, std::span<std::uint8_t> memory) {
        std::istringstream words(first);
        std::string word;
        std::size_t size = 0;
        if (!(words >> word >> size) || word != name)
            Bad(std::string("expected \"") + name + " SIZE\"");
        if (size != memory.size())
            Bad(std::string(name) + " size " + std::to_string(size) + ", the chip has " +
                std::to_string(memory.size()));
        std::fill(memory.begin(), memory.end(), 0xFF);
        for (;;) {
            const std::string line = Line();
            // A row: six hex digits of address, a blank, the bytes; anything else starts
            // the next section.
            std::size_t at = 0;
            bool row = line.size() > 7 && line[6] == ' ';
            for (std::size_t i = 0; i < 6 && row; ++i) {
                const int v = HexValue(line[i]);
                row = v >= 0;
                at = at * 16 + static_cast<std::size_t>(row ? v : 0);
            }
            if (!row)
                return line;
            const std::string_view data = std::string_view(line).substr(7);
            if (data.size() % 2 != 0 || at + data.size() / 2 > memory.size())
                Bad("bad row");
            for (std::size_t i = 0; i < data.size(); i += 2) {
                const int hi = HexValue(data[i]), lo = HexValue(data[i + 1]);
                if (hi < 0 || lo < 0)
                    Bad("bad hex digit");
                memory[at + i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
            }
        }
    }

private:
    std::istream& in_;
    const std::string& path_;
    int number_ = 0;
};

} // namespace

void LoadChipState(TSimChip& chip, const std::string& path, TSimCommandState* command) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT)
            return;
        throw std::invalid_argument(Named(path, std::strerror(errno)));
    }
    TReader reader(in, path);
    if (reader.Line() != Header)
        reader.Bad("not a chip state file");
    const std::string device = reader.Line();
    if (device != "device " + chip.Params().Name)
        reader.Bad("the state of another chip (" + device + "), not " + chip.Params().Name);
    std::istringstream fuses(reader.Line());
    std::string word;
    std::array<std::uint8_t, 4> bytes{};
    fuses >> word;
    if (word != "fuses")
        reader.Bad("expected \"fuses LOW HIGH EXT LOCK\"");
    for (std::uint8_t& byte : bytes) {
        unsigned value = 0;
        if (!(fuses >> std::hex >> value) || value > 0xFF)
            reader.Bad("expected \"fuses LOW HIGH EXT LOCK\"");
        byte = static_cast<std::uint8_t>(value);
    }
    std::string next = reader.Memory(reader.Line(), "flash", chip.Flash());
    next = reader.Memory(next, "eeprom", chip.Eeprom());
    TSimCommandState unfinished;
    if (next.starts_with("command ")) {
        // command C PROGMODE WANT PHASE RECORDS SIZE ADDRESS [ARGS], numbers in hex
        std::istringstream words(next.substr(8));
        unsigned c = 0, progMode = 0;
        if (!(words >> std::hex >> c >> progMode >> unfinished.Want >> unfinished.Phase >>
              unfinished.RecordsLeft >> unfinished.RecordSize >> unfinished.RecordAddress) ||
            c == 0 || c > 0xFF || progMode > 1)
            reader.Bad("expected \"command C PROGMODE WANT PHASE RECORDS SIZE ADDRESS [ARGS]\"");
        unfinished.ProgMode = progMode == 1;
        unfinished.Command = static_cast<std::uint8_t>(c);
        std::string args;
        words >> args;
        if (args.size() % 2 != 0 || args.size() / 2 >= std::max<std::uint32_t>(unfinished.Want, 1))
            reader.Bad("bad command data");
        for (std::size_t i = 0; i < args.size(); i += 2) {
            const int hi = HexValue(args[i]), lo = HexValue(args[i + 1]);
            if (hi < 0 || lo < 0)
                reader.Bad("bad hex digit");
            unfinished.Args.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        next = reader.Line();
    }
    if (next != "end")
        reader.Bad("expected \"end\"");
    chip.RestoreFuseBytes(bytes);
    if (command)
        *command = unfinished;
}

void SaveChipState(const TSimChip& chip, const std::string& path, const TSimCommandState& command) {
    std::string text = std::string(Header) + "\n";
    text += "device " + chip.Params().Name + "\n";
    text += "fuses";
    for (std::uint8_t byte : chip.FuseBytes()) {
        text += ' ';
        PutHex(text, byte, 2);
    }
    text += '\n';
    PutMemory(text, "flash", chip.Flash());
    PutMemory(text, "eeprom", chip.Eeprom());
    if (command.Command != 0) {
        text += "command ";
        PutHex(text, command.Command, 2);
        text += command.ProgMode ? " 1" : " 0";
        for (std::uint32_t n : {command.Want, std::uint32_t(command.Phase), command.RecordsLeft,
                                command.RecordSize, command.RecordAddress}) {
            text += ' ';
            PutHex(text, n, 8);
        }
        if (!command.Args.empty()) {
            text += ' ';
            for (std::uint8_t byte : command.Args)
                PutHex(text, byte, 2);
        }
        text += '\n';
    }
    text += "end\n";

    const std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail(path, std::strerror(errno));
    const char* at = text.data();
    std::size_t left = text.size();
    int error = 0;
    while (left > 0 && error == 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        Fail(path, std::strerror(error));
    }
}

} // namespace zel::sim
