#pragma once

// Xlib's types and constants come from its headers; its functions come only through the table
// below, filled from libX11 when the first editor opens. No plug-in module links libX11, so each
// still loads and renders where there is no X library at all.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace larkvane::editor::x11 {

// The few Xlib functions the window uses, with Xlib's own signatures.
struct XlibLibrary {
    decltype(&::XOpenDisplay) openDisplay;
    decltype(&::XCloseDisplay) closeDisplay;
    decltype(&::XCreateWindow) createWindow;
    decltype(&::XDestroyWindow) destroyWindow;
    decltype(&::XMapWindow) mapWindow;
    decltype(&::XResizeWindow) resizeWindow;
    decltype(&::XStoreName) storeName;
    decltype(&::XSetClassHint) setClassHint;
    decltype(&::XInternAtom) internAtom;
    decltype(&::XChangeProperty) changeProperty;
    decltype(&::XCreateGC) createGC;
    decltype(&::XFreeGC) freeGC;
    decltype(&::XCreateImage) createImage;
    decltype(&::XPutImage) putImage;
    decltype(&::XPending) pending;
    decltype(&::XNextEvent) nextEvent;
    decltype(&::XFlush) flush;
    decltype(&::XSync) sync;
    decltype(&::XLookupString) lookupString;
    decltype(&::XResourceManagerString) resourceManagerString;
    decltype(&::XSetInputFocus) setInputFocus;
    // Xlib's per-connection hook for wire errors (declared in its internal header): our own
    // connection's errors go to us, and no process-wide handler is touched.
    using WireErrorProc = Bool (*)(Display*, XErrorEvent*, void* wire);
    WireErrorProc (*setWireToError)(Display*, int errorCode, WireErrorProc);
};

// The table, loaded once per process on first use and kept (libX11 is never unloaded: hosts
// and toolkits in the same process may hold it too). Null when libX11 cannot be opened or
// lacks a function: the editor then does not open, and nothing else changes.
const XlibLibrary* xlib();

} // namespace larkvane::editor::x11
