#pragma once
// The File menu's Load, Reload and Save commands and the viewers' Clear Buffer, for a TMain
// whose window has not plugged its own in: each action that still has no command gets one
// built on the core side of the File commands (buffers/FileCommands.h), with the same
// operations and status lines. Actions that already have a command are left alone, so the
// window's own wiring always wins.

namespace zel {
class TMain;
}

namespace zel::session {

void AttachBufferCommands(TMain& main);
// Takes out again the commands AttachBufferCommands put in.
void DetachBufferCommands(TMain& main);

} // namespace zel::session
