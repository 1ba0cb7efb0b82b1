#pragma once
// Tf8535tiny22: the fuse byte of ATtiny22, AT90S2323, AT90S2343 and AT90S8535
// (internal RC clock and fast start).

#include "fuses/bfuseframe.h"

namespace zel {

class Tf8535tiny22 : public TBaseFuseForm {
public:
    explicit Tf8535tiny22(TFuseFrameEnv env = {});

    std::string_view ClassName() const override { return "Tf8535tiny22"; }

    void SetLowFuses(std::string_view map, std::string_view value) override;
    std::string GetLowFuses() override;

    TRadioGroup RCEN =
        fusecontrols::RadioGroup("RCEN Fuse:", {"Use External Clock", "Use Internal RC"}, -1);
    TRadioGroup FSTRT =
        fusecontrols::RadioGroup("FSTRT Fuse:", {"Fast Start Disabled", "Fast Start Enabled"}, -1);
    TCheckBox SPIEN = fusecontrols::CheckBox("Serial Programming Enabled", true);

protected:
    std::unique_ptr<TBaseFuseForm> CreateSame(TFuseFrameEnv env) const override;
};

} // namespace zel
