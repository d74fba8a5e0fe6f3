#pragma once

#include <X11/Xlib.h>

namespace larkvane::editor::x11 {

// Counts the X errors of the connections the editor opened itself. Xlib's error handler is one
// for the whole process (the host's and its toolkit's connections share it), so instead each of
// our connections gets Xlib's per-connection wire hook for every error code: our errors are
// counted and swallowed there, and nobody else's handler is replaced.
void watchErrors(Display* display);
// Forgets the connection; call before closing it.
void forgetErrors(Display* display);
long errorCount(Display* display);

} // namespace larkvane::editor::x11
