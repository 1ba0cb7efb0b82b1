#pragma once
// One view per frame family; CreateFuseFrameView picks among them.

#include "gui/fuses/FuseFrameView.h"

namespace zel {
class TMapFuseFrame;
class TMega103FuseFrame;
class TTiny1011FuseFrame;
class TS8535Tiny22FuseFrame;
class TMega83163FuseFrame;
} // namespace zel

namespace zel::gui {

TFuseFrameView* MakeMapFuseFrameView(TMapFuseFrame& frame, QWidget* parent);
TFuseFrameView* MakeMega103View(TMega103FuseFrame& frame, QWidget* parent);
TFuseFrameView* MakeTiny1011View(TTiny1011FuseFrame& frame, QWidget* parent); // and TTiny2FuseFrame
TFuseFrameView* MakeS8535Tiny22View(TS8535Tiny22FuseFrame& frame, QWidget* parent);
TFuseFrameView* MakeMega83163View(TMega83163FuseFrame& frame, QWidget* parent);

} // namespace zel::gui
