#include "programmer/SerialPorts.h"

#include <mutex>
#include <utility>

#include "base/TextCase.h"
#include "base/isperrors.h"
#include "settings/ISPSettings.h"

namespace zel {

namespace {

// Stands in until the program installs a backend: nothing opens, so Connect fails with the
// port error instead of pretending.
class TNoSerialPort final : public ISerialPort {
public:
    void SetDeviceName(const std::string& name) override { name_ = name; }
    std::string DeviceName() const override { return name_; }
    void Open() override {
        throw EComError("Unable to open com port " + name_,
                        "No serial port access is installed in this program");
    }
    void Close() override {}
    bool IsOpen() const override { return false; }
    void SetBaudRate(int) override {}
    void SetDataBits(int) override {}
    void SetParity(TParity) override {}
    void SetDTR(bool) override {}
    void SetRTS(bool) override {}
    void FlushOutput() override {}
    std::size_t InputCount() override { return 0; }
    std::size_t OutputCount() override { return 0; }
    std::size_t Read(std::span<std::uint8_t>, int) override { return 0; }
    void Write(std::span<const std::uint8_t>) override {
        throw EComError("Com port " + name_ + " is not open");
    }

private:
    std::string name_;
};

} // namespace

TSerialPortFactory TSerialPorts::SetFactory(TSerialPortFactory factory) {
    std::lock_guard lock(lock_);
    return std::exchange(factory_, std::move(factory));
}

std::unique_ptr<ISerialPort> TSerialPorts::MakePort() const {
    TSerialPortFactory factory;
    {
        std::lock_guard lock(lock_);
        factory = factory_;
    }
    if (factory)
        if (auto port = factory())
            return port;
    return std::make_unique<TNoSerialPort>();
}

bool TSerialPorts::HasFactory() const {
    std::lock_guard lock(lock_);
    return bool(factory_);
}

TSerialDeviceLister TSerialPorts::SetLister(TSerialDeviceLister lister) {
    std::lock_guard lock(lock_);
    return std::exchange(lister_, std::move(lister));
}

void TSerialPorts::SetPin(int number, std::string path) {
    std::lock_guard lock(lock_);
    if (path.empty())
        programPins_.erase(number);
    else
        programPins_[number] = std::move(path);
}

void TSerialPorts::ClearPins() {
    std::lock_guard lock(lock_);
    programPins_.clear();
    storedPins_.clear();
}

void TSerialPorts::LoadPins(const TISPSettings& settings) {
    std::map<int, std::string> pins;
    for (const TSetting& entry : settings.Entries()) {
        if (!SameText(entry.Section, ComPortsSection))
            continue;
        const int number = ComPortNumber(entry.Ident);
        const std::string path = entry.Value.AsString();
        // Only the first entry of a number counts, as every settings read does.
        if (number > 0 && !path.empty() && !pins.contains(number))
            pins[number] = path;
    }
    std::lock_guard lock(lock_);
    storedPins_ = std::move(pins);
}

int ComPortNumber(std::string_view name) {
    if (name.starts_with("\\\\.\\"))
        name.remove_prefix(4);
    if (name.size() < 4 || !SameText(name.substr(0, 3), "COM"))
        return 0;
    int number = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9' || number > 99999)
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string ComPortDeviceName(int number) {
    std::string name = "COM" + std::to_string(number);
    return number >= 4 ? "\\\\.\\" + name : name;
}

std::vector<TComPortEntry> BuildComPortTable(const std::vector<std::string>& devices,
                                             const std::map<int, std::string>& pins) {
    std::map<int, std::string> table;
    int number = 0;
    for (const std::string& device : devices)
        table[++number] = device;
    for (const auto& [n, path] : pins)
        if (n > 0)
            table[n] = path;
    std::vector<TComPortEntry> entries;
    for (const auto& [n, path] : table)
        entries.push_back({"COM" + std::to_string(n), path});
    return entries;
}

std::vector<TComPortEntry> TSerialPorts::Table() const {
    TSerialDeviceLister lister;
    std::map<int, std::string> pins;
    {
        std::lock_guard lock(lock_);
        lister = lister_;
        pins = storedPins_;
        for (const auto& [n, path] : programPins_)
            pins[n] = path;
    }
    return BuildComPortTable(lister ? lister() : std::vector<std::string>{}, pins);
}

std::string TSerialPorts::Resolve(std::string_view name) const {
    if (name.starts_with("/"))
        return std::string(name);
    const int number = ComPortNumber(name);
    if (number == 0)
        return {};
    const std::string wanted = "COM" + std::to_string(number);
    for (const TComPortEntry& entry : Table())
        if (entry.Name == wanted)
            return entry.Path;
    return {};
}

} // namespace zel
