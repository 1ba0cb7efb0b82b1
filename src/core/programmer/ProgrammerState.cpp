#include "programmer/ProgrammerState.h"

namespace zel {

std::int32_t LinkMode = 0;
std::uint8_t SckSpeed = 0;
std::uint16_t ResetDelay = 0;
bool PartialWrite = false;

namespace {

// Stands in while no backend is installed: opening it never succeeds.
class TNoLptDriver final : public ILptDriverKit {
public:
    void Open() override {}
    void Close() override {}
    bool IsOpen() const override { return false; }
    int PortCount() const override { return 0; }
    void SelectPort(int) override {}
    std::uint16_t BaseAddress() const override { return 0; }
    bool GetPin(int) override { return false; }
    void SetPin(int, bool) override {}
    std::uint8_t ReadEcr() override { return 0; }
    void WriteEcr(std::uint8_t) override {}
    std::string FailureHint() const override {
        return "No parallel-port driver is installed in this program.";
    }
};

TNoLptDriver& noDriver() {
    static TNoLptDriver kit;
    return kit;
}

std::unique_ptr<ILptDriverKit>& installed() {
    static std::unique_ptr<ILptDriverKit> kit;
    return kit;
}

} // namespace

ILptDriverKit& LptDriver() {
    auto& kit = installed();
    return kit ? *kit : static_cast<ILptDriverKit&>(noDriver());
}

std::unique_ptr<ILptDriverKit> SetLptDriver(std::unique_ptr<ILptDriverKit> kit) {
    auto previous = std::move(installed());
    installed() = std::move(kit);
    return previous;
}

bool HasLptDriver() {
    return installed() != nullptr;
}

} // namespace zel
