#include "platform/PortListing.h"

#include "base/TextCase.h"
#include "platform/SerialPosix.h"
#include "programmer/SerialPorts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace zel::platform {

namespace {

namespace fs = std::filesystem;

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The USB device the tty hangs off: the first parent of its sysfs device with an idVendor.
std::string UsbText(const std::string& devicePath) {
    std::error_code ec;
    const std::string name = fs::path(devicePath).filename().string();
    fs::path device = fs::canonical("/sys/class/tty/" + name + "/device", ec);
    if (ec)
        return {};
    for (; !device.empty() && device != device.root_path(); device = device.parent_path()) {
        if (!fs::exists(device / "idVendor", ec))
            continue;
        std::string text =
            "USB " + FirstLine(device / "idVendor") + ":" + FirstLine(device / "idProduct");
        for (const char* field : {"manufacturer", "product"})
            if (const std::string value = FirstLine(device / field); !value.empty())
                text += " " + value;
        if (const std::string serial = FirstLine(device / "serial"); !serial.empty())
            text += " serial " + serial;
        return text;
    }
    return {};
}

// /dev/serial/by-id links by the device they name.
std::map<std::string, std::string> ByIdLinks() {
    std::map<std::string, std::string> links;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/serial/by-id", ec)) {
        std::error_code e;
        const fs::path target = fs::canonical(entry.path(), e);
        if (!e)
            links[target.string()] = entry.path().string();
    }
    return links;
}

std::vector<std::string> ParallelDevices() {
    std::vector<std::string> devices;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 7 && name.starts_with("parport") &&
            name.find_first_not_of("0123456789", 7) == std::string::npos)
            devices.push_back(entry.path().string());
    }
    std::sort(devices.begin(), devices.end(),
              [](const std::string& a, const std::string& b) { return LessNatural(a, b); });
    return devices;
}

} // namespace

std::string NodeGroupName(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    if (const group* g = ::getgrgid(st.st_gid))
        return g->gr_name;
    return std::to_string(st.st_gid);
}

std::string AccessText(const std::string& path) {
    if (::access(path.c_str(), R_OK | W_OK) == 0)
        return "may open";
    const int error = errno;
    if (error == EACCES || error == EPERM) {
        const std::string group = NodeGroupName(path);
        return group.empty() ? "permission denied"
                             : "permission denied: not in the '" + group + "' group";
    }
    return std::strerror(error);
}

std::vector<TPortInfo> ListPorts() {
    std::vector<TPortInfo> ports;
    const auto links = ByIdLinks();
    for (const TComPortEntry& entry : BuildComPortTable(SystemSerialDevices(), {})) {
        TPortInfo port{entry.Name, entry.Path, UsbText(entry.Path), AccessText(entry.Path)};
        if (port.About.empty())
            port.About = "serial port";
        if (const auto link = links.find(entry.Path); link != links.end())
            port.About += " (" + link->second + ")";
        ports.push_back(std::move(port));
    }
    for (const std::string& path : ParallelDevices()) {
        const int number = std::stoi(path.substr(std::string_view("/dev/parport").size()));
        ports.push_back(
            {"LPT" + std::to_string(number + 1), path, "parallel port (ppdev)", AccessText(path)});
    }
    return ports;
}

void WritePortListing(std::ostream& out, const std::vector<TPortInfo>& ports) {
    for (const TPortInfo& port : ports)
        out << port.Name << '\t' << port.Path << '\t' << port.About << '\t' << port.Access << '\n';
}

} // namespace zel::platform
