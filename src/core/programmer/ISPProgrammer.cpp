#include "programmer/ISPProgrammer.h"

#include "base/isperrors.h"
#include "programmer/SessionContext.h"

namespace zel {

namespace {
[[noreturn]] void abstractError() {
    throw Exception("Abstract Error");
}
} // namespace

TISPProgrammer::~TISPProgrammer() {
    OnProgress = nullptr;
}

void TISPProgrammer::ShowSetup() {
    abstractError();
}
void TISPProgrammer::ShowInformation(const std::string&) {
    abstractError();
}
void TISPProgrammer::SetSlowTarget(bool) {
    abstractError();
}
bool TISPProgrammer::IsTargetPresent() {
    abstractError();
}
void TISPProgrammer::LoadSettings() {}
void TISPProgrammer::SaveSettings() {}

void TISPProgrammer::DoProgress(std::int32_t position, std::int32_t maximum) {
    if (OnProgress)
        OnProgress(position, maximum);
}

THardwareMask TISPProgrammer::HardwareMask() const {
    return Context.Hardware.GetHardware(Context.Hardware.FindHardware(HardwareName)).HardwareMask;
}

void TISPProgrammer::StatusLine(const std::string& line) {
    if (OnStatusLine)
        OnStatusLine(line);
}

} // namespace zel
