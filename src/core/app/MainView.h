#pragma once
// What TMain asks of its window. Each call says which part of TMain's state changed; the
// window copies that part into its widgets. Every call has a do-nothing default, so a test's
// fake view or the batch front end overrides only what it watches.

#include <string_view>

namespace zel {

// Pixels a character of FixedPitchTextWidth.
inline constexpr int FixedPitchCharWidth = 7;

// A text's width in a fixed-pitch font of FixedPitchCharWidth pixels a character: the
// caption's measure when there is no window (batch front end, tests).
int FixedPitchTextWidth(std::string_view text);

class IMainView {
public:
    virtual ~IMainView() = default;
    // StatusText, IndicatorColour or BlinkPhase changed: repaint panel 0.
    virtual void RepaintStatusBar() {}
    // StatusLog's lines or selected line changed.
    virtual void LogChanged() {}
    // ProgressBar's position, maximum or caption changed.
    virtual void ProgressChanged() {}
    // HintLabel changed.
    virtual void HintChanged() {}
    // Cursor changed (hourglass while busy).
    virtual void CursorChanged() {}
    // Caption changed.
    virtual void CaptionChanged() {}
    // Tabs (pages, their captions, enabled, tab visible, active page) or FusesHolder.
    virtual void TabsChanged() {}
    // HardwareSelector, DeviceSelector, ResetButton ("Setup") or Reset changed.
    virtual void SelectorsChanged() {}
    // The hex viewers must repaint (buffers changed or the window was resized).
    virtual void ViewersChanged() {}
    // FuseFrame was replaced (or released): the window rebuilds the frame's view.
    virtual void FuseFrameChanged() {}
    // BufferSummary changed (the status bar's used size and CRC-32).
    virtual void BufferSummaryChanged() {}
    // False for a view without a status bar: the summary's CRC-32 is then not worked out.
    virtual bool ShowsBufferSummary() const { return true; }
    // Actions and menus after their update rules ran.
    virtual void ActionsChanged() {}
    // BlinkTimerEnabled changed: start or stop the 500 ms blink timer.
    virtual void TimerChanged() {}
    // A text's width in pixels of the caption's font (the File commands shorten paths to it).
    virtual int TextWidth(std::string_view text) { return FixedPitchTextWidth(text); }
    // Operations keep the window alive here (then the session's message pump runs).
    virtual void ProcessPendingMessages() {}
    virtual void Beep() {}
    // Close the window; closing asks TMain::FormClose, which may refuse.
    virtual void Close() {}
};

} // namespace zel
