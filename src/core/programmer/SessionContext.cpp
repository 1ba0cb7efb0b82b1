#include "programmer/SessionContext.h"

namespace zel {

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

} // namespace

TSessionContext::TSessionContext() : noLpt_(std::make_unique<TNoLptDriver>()) {}

TSessionContext::~TSessionContext() = default;

// Ownership of the old kit passes to the caller, who can hand it back later to restore it.
std::unique_ptr<ILptDriverKit> TSessionContext::SetLptDriver(std::unique_ptr<ILptDriverKit> kit) {
    auto previous = std::move(lpt_);
    lpt_ = std::move(kit);
    return previous;
}

} // namespace zel
