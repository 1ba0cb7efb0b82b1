#pragma once
// A programmer that does nothing: enough for CurrentProgrammer to exist.

#include "programmer/ISPProgrammer.h"

namespace zel::test {

class TFakeProgrammer : public TISPProgrammer {
public:
    using TISPProgrammer::TISPProgrammer;
    void ProgramFlash(THexList&) override {}
    void ProgramEEPROM(THexList&) override {}
    void VerifyFlash(THexList&, bool) override {}
    void VerifyEEPROM(THexList&, bool) override {}
    void ReadFlash(THexList&) override {}
    void ReadEEPROM(THexList&) override {}
    void EraseChip() override {}
    void ReadSignature(std::string& text) override { text = "1E9307"; }
    void GetFirmwareFamily(std::string& text) override { text.clear(); }
    void WriteFuses(std::uint8_t, bool) override {}
    void WriteHighFuses(std::uint8_t) override {}
    void WriteLockBits(std::uint8_t) override {}
    std::uint8_t ReadHighFuseByte() override { return 0xFF; }
    std::uint8_t ReadFuseByte(bool) override { return 0xFF; }
    std::uint8_t ReadLockByte() override { return 0xFF; }
    void RunTarget() override {}
    bool Connect() override { return true; }
    void Disconnect() override {}
    void LeaveProgMode() override {}
    void ReadProgrammerId(std::string& text) override { text.clear(); }
    std::uint8_t ReadCalibrationByte() override { return 0xFF; }
    void ReadCalibrationBytes(std::int32_t, std::string&) override {}
    void CheckFirmware() override {}
    void ApplyEcr() override {}
    void RestoreEcr() override {}
    void DetectEcr() override {}
};

} // namespace zel::test
