#pragma once

// What the Windows editor checks share: one ok or FAIL line a check, the host's message loop,
// and the windows a parent holds.

#include <windows.h>

#include <cstdio>

namespace wincheck {

inline int failures = 0;

inline void check(bool held, const char* what) {
    std::printf("%s %s\n", held ? "ok  " : "FAIL", what);
    if (!held) {
        ++failures;
    }
}

inline void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

inline int childCount(HWND parent) {
    int count = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        ++count;
    }
    return count;
}

} // namespace wincheck
