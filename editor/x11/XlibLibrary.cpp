/*
 * Opens libX11 at run time and fills a table with its functions, which the rest of the backend
 * calls through. The first xlib() call does the work under call_once, and later calls return the
 * same result, failure included, without another try.
 */
#include "XlibLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace larkvane::editor::x11 {

namespace {

// The slot's own type picks the cast, so each function keeps the signature declared in the table.
template <typename Function> bool bind(void* library, const char* name, Function& slot) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym hands back data pointers
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

// Stops at the first missing name. The slots filled by then are never handed out, because xlib()
// answers null unless all were found.
bool bindAll(void* library, XlibLibrary& x) {
    return bind(library, "XOpenDisplay", x.openDisplay) &&
           bind(library, "XCloseDisplay", x.closeDisplay) &&
           bind(library, "XCreateWindow", x.createWindow) &&
           bind(library, "XDestroyWindow", x.destroyWindow) &&
           bind(library, "XMapWindow", x.mapWindow) &&
           bind(library, "XResizeWindow", x.resizeWindow) &&
           bind(library, "XStoreName", x.storeName) &&
           bind(library, "XSetClassHint", x.setClassHint) &&
           bind(library, "XInternAtom", x.internAtom) &&
           bind(library, "XChangeProperty", x.changeProperty) &&
           bind(library, "XCreateGC", x.createGC) && bind(library, "XFreeGC", x.freeGC) &&
           bind(library, "XCreateImage", x.createImage) && bind(library, "XPutImage", x.putImage) &&
           bind(library, "XPending", x.pending) && bind(library, "XNextEvent", x.nextEvent) &&
           bind(library, "XFlush", x.flush) && bind(library, "XSync", x.sync) &&
           bind(library, "XLookupString", x.lookupString) &&
           bind(library, "XResourceManagerString", x.resourceManagerString) &&
           bind(library, "XSetInputFocus", x.setInputFocus) &&
           bind(library, "XESetWireToError", x.setWireToError);
}

} // namespace

const XlibLibrary* xlib() {
    static std::once_flag once;
    static XlibLibrary table;
    static bool loaded = false;
    std::call_once(once, [] {
        // RTLD_LOCAL keeps these symbols from resolving other modules' references, and
        // RTLD_NODELETE keeps the code mapped, so the stored pointers stay valid for the life of
        // the process.
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        loaded = library != nullptr && bindAll(library, table);
    });
    return loaded ? &table : nullptr;
}

} // namespace larkvane::editor::x11
