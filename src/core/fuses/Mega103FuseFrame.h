#pragma once
// TMega103FuseFrame: the ATmega103's single fuse byte (start-up time and EESAVE).

#include "fuses/BaseFuseFrame.h"
#include "fuses/FuseBits.h"

#include <vector>

namespace zel {

class TMega103FuseFrame : public TBaseFuseForm {
public:
    explicit TMega103FuseFrame(TFuseFrameEnv env = {});

    std::string_view ClassName() const override { return "TMega103FuseFrame"; }

    void SetLowFuses(std::string_view map, std::string_view value) override;
    std::string GetLowFuses() override;

    TLabel StartupTimeLabel = fusecontrols::Label("Startup Time:");
    TComboBox Startup =
        fusecontrols::DropDownList({"5 CK (SUT 00)", "512 WDT CYCLES (SUT 01)",
                                    "4K WDT CYCLES (SUT 10)", "16K WDT CYCLES (SUT 11)"});
    TRadioGroup EESAVE = fusecontrols::RadioGroup("EESAVE", {"Unprogrammed", "Programmed"}, -1);

protected:
    std::vector<fusebits::TFuseBinding> LowBindings; // how each letter maps onto the controls
    std::unique_ptr<TBaseFuseForm> CreateSame(TFuseFrameEnv env) const override;
};

} // namespace zel
