#include "platform/SerialPosix.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/TextCase.h"
#include "base/isperrors.h"
#include "platform/PortListing.h"
#include "programmer/SerialPorts.h"

namespace zel::platform {

namespace {

speed_t speedOf(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return B0;
    }
}

tcflag_t sizeOf(int bits) {
    switch (bits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

std::string portList(const TSerialPorts& ports) {
    std::string list;
    for (const TComPortEntry& entry : ports.Table())
        list += (list.empty() ? "" : ", ") + entry.Name + " = " + entry.Path;
    return list.empty() ? "none found" : list;
}

[[noreturn]] void openFailed(const std::string& name, const std::string& path, int error) {
    const std::string message = "Unable to open com port " + name;
    std::string hint;
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        hint = "No such device: " + path;
        break;
    case EACCES:
    case EPERM: {
        // The group the node itself belongs to: dialout on Debian, uucp or tty elsewhere.
        std::string group = NodeGroupName(path);
        if (group.empty())
            group = "dialout";
        hint = "Permission denied on " + path + ": add your user to the '" + group +
               "' group (sudo usermod -aG " + group + " $USER) and log in again";
        break;
    }
    case EBUSY:
    case EWOULDBLOCK:
        hint = path + " is in use by another program";
        // ModemManager opens every new ACM port for a while to see whether it is a modem.
        if (std::filesystem::path(path).filename().string().starts_with("ttyACM"))
            hint += " (ModemManager probes a new ttyACM port for a few seconds: wait and try "
                    "again, or stop it with sudo systemctl stop ModemManager)";
        break;
    case ENOTTY:
        hint = path + " is not a serial device";
        break;
    default:
        hint = path + ": " + std::strerror(error);
        break;
    }
    throw EComError(message, hint);
}

} // namespace

TSerialPosix::~TSerialPosix() {
    Close();
}

void TSerialPosix::SetDeviceName(const std::string& name) {
    if (name != name_)
        Close();
    name_ = name;
}

void TSerialPosix::Open() {
    if (fd_ >= 0)
        return;
    const std::string path = ports_.Resolve(name_);
    if (path.empty())
        throw EComError("Unable to open com port " + name_,
                        "No such device: " + name_ + " is not in the port table (" +
                            portList(ports_) +
                            "); the COMPORTS settings can pin it to a device path");
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        openFailed(name_, path, errno);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        const int error = errno;
        ::close(fd);
        openFailed(name_, path, error);
    }
    // Held for this program alone through a lock on the device, which dies with the
    // process. The terminal's exclusive flag (TIOCEXCL) is not used: it stays on the
    // terminal after a killed run while anyone keeps the other side open (a pseudo-terminal's
    // server does), and would refuse every later run.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        openFailed(name_, path, error == EWOULDBLOCK ? EBUSY : error);
    }
    fd_ = fd;
    path_ = path;
    ApplyLine();
}

void TSerialPosix::Close() {
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

void TSerialPosix::ApplyLine() {
    if (fd_ < 0)
        return;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0)
        return;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | sizeOf(dataBits_);
    if (parity_ != TParity::None)
        tio.c_cflag |= PARENB | (parity_ == TParity::Odd ? PARODD : 0);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = speedOf(baud_);
    if (speed != B0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
        throw EComError("Unable to set the line of com port " + name_,
                        path_ + ": " + std::strerror(errno));
}

void TSerialPosix::SetBaudRate(int baud) {
    baud_ = baud;
    ApplyLine();
}

void TSerialPosix::SetDataBits(int bits) {
    dataBits_ = bits;
    ApplyLine();
}

void TSerialPosix::SetParity(TParity parity) {
    parity_ = parity;
    ApplyLine();
}

void TSerialPosix::SetModemLine(int line, bool on) {
    if (fd_ < 0)
        return;
    int lines = 0;
    // A pseudo-terminal has no modem lines; the link does not depend on them.
    if (::ioctl(fd_, TIOCMGET, &lines) != 0)
        return;
    lines = on ? (lines | line) : (lines & ~line);
    ::ioctl(fd_, TIOCMSET, &lines);
}

void TSerialPosix::SetDTR(bool on) {
    dtr_ = on;
    SetModemLine(TIOCM_DTR, on);
}

void TSerialPosix::SetRTS(bool on) {
    rts_ = on;
    SetModemLine(TIOCM_RTS, on);
}

void TSerialPosix::FlushOutput() {
    if (fd_ >= 0)
        ::tcflush(fd_, TCOFLUSH);
}

std::size_t TSerialPosix::InputCount() {
    int count = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return std::size_t(count);
}

std::size_t TSerialPosix::OutputCount() {
    int count = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &count) != 0 || count < 0)
        return 0;
    return std::size_t(count);
}

std::size_t TSerialPosix::Read(std::span<std::uint8_t> out, int timeoutMs) {
    if (fd_ < 0)
        throw EComError("Com port " + name_ + " is not open");
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(timeoutMs, 0));
    std::size_t have = 0;
    while (have < out.size()) {
        const ssize_t n = ::read(fd_, out.data() + have, out.size() - have);
        if (n > 0) {
            have += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw EComError("Read error on com port " + name_, path_ + ": " + std::strerror(errno));
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, int(left));
    }
    return have;
}

void TSerialPosix::Write(std::span<const std::uint8_t> data) {
    if (fd_ < 0)
        throw EComError("Com port " + name_ + " is not open");
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw EComError("Write error on com port " + name_,
                            path_ + ": " + std::strerror(errno));
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 2000) == 0)
            throw EComError("Write error on com port " + name_, path_ + ": output stalled");
    }
}

std::vector<std::string> SystemSerialDevices() {
    namespace fs = std::filesystem;
    std::vector<std::string> groups[3];
    const char* prefixes[3] = {"ttyS", "ttyUSB", "ttyACM"};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        for (int g = 0; g < 3; ++g) {
            const std::string prefix = prefixes[g];
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
                !std::all_of(name.begin() + long(prefix.size()), name.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            if (g == 0) {
                // The kernel makes ttyS nodes for every possible UART; type 0 has none.
                std::ifstream type("/sys/class/tty/" + name + "/type");
                int value = 0;
                if (!(type >> value) || value == 0)
                    continue;
            }
            groups[g].push_back(entry.path().string());
        }
    }
    std::vector<std::string> devices;
    for (auto& group : groups) {
        std::sort(group.begin(), group.end(),
                  [](const std::string& a, const std::string& b) { return LessNatural(a, b); });
        devices.insert(devices.end(), group.begin(), group.end());
    }
    return devices;
}

void InstallSerialPosix(TSerialPorts& ports) {
    ports.SetFactory([&ports] { return std::make_unique<TSerialPosix>(ports); });
    ports.SetLister(SystemSerialDevices);
}

} // namespace zel::platform
