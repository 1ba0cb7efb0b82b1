#pragma once
// One view per frame family; CreateFuseFrameView picks among them.

#include "gui/fuses/FuseFrameView.h"

namespace zel {
class Tatmega128f;
class Tfmega103;
class Tftiny1011;
class Tf8535tiny22;
class Tfmega83163;
} // namespace zel

namespace zel::gui {

TFuseFrameView* MakeAtmega128View(Tatmega128f& frame, QWidget* parent);
TFuseFrameView* MakeMega103View(Tfmega103& frame, QWidget* parent);
TFuseFrameView* MakeTiny1011View(Tftiny1011& frame, QWidget* parent); // and Tftiny2
TFuseFrameView* MakeTiny228535View(Tf8535tiny22& frame, QWidget* parent);
TFuseFrameView* MakeMega83163View(Tfmega83163& frame, QWidget* parent);

} // namespace zel::gui
