#pragma once
// TS8535Tiny22FuseFrame: the fuse byte of ATtiny22, AT90S2323, AT90S2343 and AT90S8535
// (internal RC clock and fast start).

#include "fuses/BaseFuseFrame.h"
#include "fuses/FuseBits.h"

#include <vector>

namespace zel {

class TS8535Tiny22FuseFrame : public TBaseFuseForm {
public:
    explicit TS8535Tiny22FuseFrame(TFuseFrameEnv env = {});

    std::string_view ClassName() const override { return "TS8535Tiny22FuseFrame"; }

    void SetLowFuses(std::string_view map, std::string_view value) override;
    std::string GetLowFuses() override;

    TRadioGroup RCEN =
        fusecontrols::RadioGroup("RCEN Fuse:", {"Use External Clock", "Use Internal RC"}, -1);
    TRadioGroup FSTRT =
        fusecontrols::RadioGroup("FSTRT Fuse:", {"Fast Start Disabled", "Fast Start Enabled"}, -1);
    TCheckBox SPIEN = fusecontrols::CheckBox("Serial Programming Enabled", true);

protected:
    std::vector<fusebits::TFuseBinding> LowBindings; // how each letter maps onto the controls
    std::unique_ptr<TBaseFuseForm> CreateSame(TFuseFrameEnv env) const override;
};

} // namespace zel
