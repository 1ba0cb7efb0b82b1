#include "platform/PpdevLpt.h"
#include "platform/PortListing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/io.h>)
#include <sys/io.h>
#define ZEL_RAW_PORT_IO 1
#endif

namespace zel::platform {

namespace {

constexpr std::uint16_t EcrOffset = 0x402;
// The monochrome adapter's port has no extended registers.
constexpr std::uint16_t NoEcrBase = 0x3BC;

std::string format(const std::string& pattern, int index) {
    char text[256];
    std::snprintf(text, sizeof text, pattern.c_str(), index);
    return text;
}

std::string openHint(const std::string& path, int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return path + " does not exist: load the ppdev module (sudo modprobe ppdev) and check "
                      "that the parallel port is enabled.";
    case EACCES:
    case EPERM: {
        // The group the node itself belongs to: lp on Debian, another on some systems.
        std::string group = NodeGroupName(path);
        if (group.empty())
            group = "lp";
        return "No permission to use " + path + ": add your user to the " + group +
               " group (sudo usermod -aG " + group + " $USER) and log in again.";
    }
    case EBUSY:
        return path + " is in use by another program or driver (the lp printer module: "
                      "sudo rmmod lp).";
    default:
        return path + ": " + std::strerror(error);
    }
}

} // namespace

TPpdevLpt::TPpdevLpt(std::string devicePattern, std::string basePattern)
    : devicePattern_(std::move(devicePattern)), basePattern_(std::move(basePattern)) {}

TPpdevLpt::~TPpdevLpt() {
    Close();
}

std::string TPpdevLpt::devicePath(int index) const {
    return format(devicePattern_, index);
}

void TPpdevLpt::Open() {
    if (open_)
        return;
    hint_.clear();
    portCount_ = 0;
    int firstError = ENOENT;
    std::string firstPath = devicePath(0);
    bool usable = false;
    for (int i = 0; i < MaxPorts; ++i) {
        const std::string path = devicePath(i);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            continue;
        portCount_ = i + 1;
        // A port counts as usable only when it can be claimed: one held by another program
        // or by the lp driver is "in use", which the user must hear about at once.
        int error = 0;
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
        } else {
            if (::ioctl(fd, PPEXCL) != 0 || ::ioctl(fd, PPCLAIM) != 0)
                error = errno == 0 ? EBUSY : errno;
            else
                ::ioctl(fd, PPRELEASE);
            ::close(fd);
        }
        if (error == 0) {
            usable = true;
        } else if (firstError == ENOENT) {
            firstError = error;
            firstPath = path;
        }
    }
    open_ = usable;
    if (!usable)
        hint_ = openHint(firstPath, firstError);
}

void TPpdevLpt::release() {
    if (fd_ >= 0) {
        ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
    }
    fd_ = -1;
    data_ = 0;
    control_ = 0;
    base_ = 0;
    baseKnown_ = false;
    ecrAccess_ = -1;
}

void TPpdevLpt::Close() {
    release();
    open_ = false;
    portCount_ = 0;
}

void TPpdevLpt::SelectPort(int number) {
    release();
    if (!open_ || number < 1 || number > MaxPorts) {
        hint_ = "LPT" + std::to_string(number) + " is not a parallel port of this computer.";
        return;
    }
    const std::string path = devicePath(number - 1);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        hint_ = openHint(path, errno);
        return;
    }
    if (::ioctl(fd, PPEXCL) != 0 || ::ioctl(fd, PPCLAIM) != 0) {
        hint_ = openHint(path, errno == 0 ? EBUSY : errno);
        ::close(fd);
        return;
    }
    fd_ = fd;
    unsigned char value = 0;
    if (::ioctl(fd_, PPRCONTROL, &value) == 0)
        control_ = value;
    if (::ioctl(fd_, PPRDATA, &value) == 0)
        data_ = value;

    // The kernel lists the port's I/O base next to the device; without it the
    // conventional address stands in and the ECR stays untouched.
    unsigned long base = 0;
    if (FILE* file = std::fopen(format(basePattern_, number - 1).c_str(), "r")) {
        if (std::fscanf(file, "%lu", &base) == 1 && base > 0 && base < 0x10000)
            baseKnown_ = true;
        std::fclose(file);
    }
    if (!baseKnown_) {
        static constexpr std::uint16_t conventional[] = {0x378, 0x278, 0x3BC};
        base = number <= 3 ? conventional[number - 1] : 0x378;
    }
    base_ = static_cast<std::uint16_t>(base);
}

std::uint8_t TPpdevLpt::readStatus() {
    unsigned char value = 0;
    if (fd_ >= 0)
        ::ioctl(fd_, PPRSTATUS, &value);
    return value;
}

void TPpdevLpt::writeControl() {
    if (fd_ < 0)
        return;
    unsigned char value = control_;
    ::ioctl(fd_, PPWCONTROL, &value);
}

void TPpdevLpt::writeData() {
    if (fd_ < 0)
        return;
    unsigned char value = data_;
    ::ioctl(fd_, PPWDATA, &value);
}

// Electrical levels of the connector pins; pins 1, 14, 17 and 11 are inverted in hardware.
bool TPpdevLpt::GetPin(int pin) {
    if (fd_ < 0)
        return false;
    switch (pin) {
    case 1:
        return (control_ & PARPORT_CONTROL_STROBE) == 0;
    case 14:
        return (control_ & PARPORT_CONTROL_AUTOFD) == 0;
    case 16:
        return (control_ & PARPORT_CONTROL_INIT) != 0;
    case 17:
        return (control_ & PARPORT_CONTROL_SELECT) == 0;
    case 10:
        return (readStatus() & PARPORT_STATUS_ACK) != 0;
    case 11:
        return (readStatus() & PARPORT_STATUS_BUSY) == 0;
    case 12:
        return (readStatus() & PARPORT_STATUS_PAPEROUT) != 0;
    case 13:
        return (readStatus() & PARPORT_STATUS_SELECT) != 0;
    case 15:
        return (readStatus() & PARPORT_STATUS_ERROR) != 0;
    default:
        if (pin >= 2 && pin <= 9)
            return (data_ >> (pin - 2) & 1) != 0;
        return false;
    }
}

void TPpdevLpt::SetPin(int pin, bool level) {
    if (fd_ < 0)
        return;
    const auto setControl = [&](unsigned char bit, bool set) {
        control_ = static_cast<std::uint8_t>(set ? control_ | bit : control_ & ~bit);
        writeControl();
    };
    switch (pin) {
    case 1:
        setControl(PARPORT_CONTROL_STROBE, !level);
        return;
    case 14:
        setControl(PARPORT_CONTROL_AUTOFD, !level);
        return;
    case 16:
        setControl(PARPORT_CONTROL_INIT, level);
        return;
    case 17:
        setControl(PARPORT_CONTROL_SELECT, !level);
        return;
    default:
        if (pin >= 2 && pin <= 9) {
            const auto bit = static_cast<std::uint8_t>(1u << (pin - 2));
            data_ = static_cast<std::uint8_t>(level ? data_ | bit : data_ & ~bit);
            writeData();
        }
        return;
    }
}

bool TPpdevLpt::ecrReachable() {
    if (fd_ < 0 || !baseKnown_ || base_ == NoEcrBase)
        return false;
#ifdef ZEL_RAW_PORT_IO
    if (ecrAccess_ < 0)
        ecrAccess_ = ::ioperm(base_ + EcrOffset, 1, 1) == 0 ? 1 : 0;
    return ecrAccess_ == 1;
#else
    return false;
#endif
}

std::uint8_t TPpdevLpt::ReadEcr() {
    if (!ecrReachable())
        return 0;
#ifdef ZEL_RAW_PORT_IO
    return ::inb(static_cast<unsigned short>(base_ + EcrOffset));
#else
    return 0;
#endif
}

void TPpdevLpt::WriteEcr(std::uint8_t value) {
    if (!ecrReachable())
        return;
#ifdef ZEL_RAW_PORT_IO
    ::outb(value, static_cast<unsigned short>(base_ + EcrOffset));
#else
    (void)value;
#endif
}

} // namespace zel::platform
