#include "sim/SimPtyServer.h"

#include "sim/SimSerialPort.h"
#include "sim/SimWait.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace zel::sim {

namespace {

[[noreturn]] void Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    int waits = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN && ++waits <= 20) {
                // A client that does not read for two seconds loses the rest.
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return; // the client went away; its answer is lost with it
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

TSimPtyServer::TSimPtyServer(IClock& clock, TSimBoard& board) : clock_(clock), board_(board) {}

TSimPtyServer::~TSimPtyServer() {
    Close();
}

TRawPseudoTerminal OpenRawPseudoTerminal() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        Fail("posix_openpt");
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        Fail("grantpt/unlockpt");
    }
    const char* name = ::ptsname(master);
    if (name == nullptr) {
        ::close(master);
        Fail("ptsname");
    }
    const std::string path = name;
    const int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        ::close(master);
        Fail("open pseudo-terminal slave");
    }
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B115200);
        ::cfsetospeed(&tio, B115200);
        tio.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return {master, slave, path};
}

void TSimPtyServer::Open() {
    if (master_ >= 0)
        return;
    TRawPseudoTerminal pty = OpenRawPseudoTerminal();
    master_ = pty.Master;
    slave_ = pty.Slave;
    slavePath_ = std::move(pty.SlavePath);
}

void TSimPtyServer::Close() {
    Stop();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

bool TSimPtyServer::LineMatches() const {
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0)
        return true;
    return ::cfgetospeed(&tio) == B115200 && (tio.c_cflag & CSIZE) == CS8 &&
           (tio.c_cflag & PARENB) == 0;
}

std::size_t TSimPtyServer::Poll(int timeoutMs) {
    if (master_ < 0)
        return 0;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0)
        return 0;
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0)
        return 0;
    if (board_.Faults().NoBoard || !LineMatches())
        return static_cast<std::size_t>(n);
    std::vector<std::uint8_t> answer;
    for (ssize_t i = 0; i < n; ++i) {
        board_.Receive(buffer[i]);
        while (board_.HasOutput())
            answer.push_back(board_.TakeOutput());
    }
    const std::int64_t busyUs = board_.TakeBusyMicroseconds();
    if (board_.Faults().RealTime) {
        // The pty itself is instant: charge the board's write times and the wire here.
        const double wireUs = SerialByteMicroseconds * static_cast<double>(n + answer.size());
        SimWaitMicroseconds(clock_, busyUs + static_cast<std::int64_t>(wireUs));
    }
    WriteAll(master_, answer);
    return static_cast<std::size_t>(n);
}

void TSimPtyServer::Serve(int stopFd) {
    while (!stop_) {
        pollfd p[2] = {{master_, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int count = stopFd >= 0 ? 2 : 1;
        if (::poll(p, static_cast<nfds_t>(count), 100) < 0 && errno != EINTR)
            return;
        if (count == 2 && (p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char buffer[256];
            const ssize_t n = ::read(stopFd, buffer, sizeof buffer);
            if (n <= 0)
                return; // end of file: the caller is gone
        }
        if ((p[0].revents & POLLIN) != 0)
            Poll(0);
    }
}

void TSimPtyServer::Start() {
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
}

void TSimPtyServer::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    stop_ = false;
}

} // namespace zel::sim
