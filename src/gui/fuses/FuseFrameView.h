#pragma once
// Qt views of the fuse frames. A view shows its frame's state and forwards user input. The
// owner replaces the view whenever it replaces the frame; a view whose frame is released
// first goes blank and disabled until then.

#include "fuses/BaseFuseFrame.h"
#include "gui/fuses/FuseWidgets.h"

#include <QWidget>

class QGridLayout;

namespace zel::gui {

class TFuseFrameView : public QWidget {
public:
    TFuseFrameView(TBaseFuseForm& frame, QWidget* parent);
    ~TFuseFrameView() override;

    // The frame shown; null once the frame has been released before its view.
    TBaseFuseForm* Frame() { return frame_; }
    // Copies the frame's whole state into the widgets.
    void Refresh() { widgets_.Refresh(); }

protected:
    TFuseWidgets& Widgets() { return widgets_; }
    // The family's controls go here; it scrolls when the fuse tab is too small for them.
    QWidget* Content() { return content_; }
    // SecurityLabel and SecuritySelector, the lock selector every frame inherits.
    QWidget* MakeLockRow();
    // Each fuse byte's value (and the lock byte's) in hex.
    QWidget* MakeValueRow();
    // The CKSEL bits of a clock source group, in one row of four.
    QListWidget* MakeCkselList(TCheckListBox& cksel, QWidget* parent);
    // A one-line note for the boxes of a frame where a tick is a bit set to 1 (unprogrammed),
    // the other way round from the ATmega frame's.
    QWidget* MakeBitNote(const char* text);

private:
    TBaseFuseForm* frame_;
    TFuseWidgets widgets_;
    QWidget* content_ = nullptr;
};

// The view of a frame, by its class, parented to parent (which owns it). The window puts
// it in FusesHolder and deletes it when the frame is replaced.
TFuseFrameView* CreateFuseFrameView(TBaseFuseForm& frame, QWidget* parent);

} // namespace zel::gui
