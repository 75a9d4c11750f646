// A bare X server (Xvfb without a window manager) lacks atoms such as
// WM_PROTOCOLS, and the framework sets them on every new window anyway. Standalone
// applications get a forgiving error handler from the framework and plug-ins
// get the host's; a test binary is neither, so it installs one like it.
#include <X11/Xlib.h>

namespace
{
int ignore (Display*, XErrorEvent*) { return 0; }
} // namespace

void ignoreXErrorsLikeAHost() { XSetErrorHandler (ignore); }
