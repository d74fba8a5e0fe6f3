// Preloaded into a test, this makes the process a machine without libX11: dlopen of any libX11
// fails as it would there, and every attempt is counted so the test can tell that the editor
// asked for it.

#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace {
std::atomic<int> refused{0};
}

extern "C" __attribute__((visibility("default"))) int larkvaneHiddenX11Attempts() {
    return refused.load();
}

extern "C" __attribute__((visibility("default"))) void* dlopen(const char* file, int mode) {
    using Open = void* (*)(const char*, int);
    static const auto realOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file != nullptr && std::strstr(file, "libX11") != nullptr) {
        refused.fetch_add(1);
        return nullptr;
    }
    return realOpen(file, mode);
}
