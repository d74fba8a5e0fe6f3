// The VST 2.4 DLL's editor in a Windows host of our own, run under wine by the MinGW stage: the
// editor opens as a child of the host's window at its size, named Larkvane, survives 300 opens
// and closes across several instances, and leaves no window behind.
//   larkvane-editor-check.exe LARKVANE.DLL     exit status 0 when every check held

#include "vst/AEffect.h"

#include "WindowChecks.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using wincheck::check;
using wincheck::childCount;
using wincheck::failures;
using wincheck::pumpMessages;

// Only the version query gets a real answer. Every other opcode returns 0, so the editor has to
// work without any service from this host.
intptr_t VST_CALLBACK host(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

// Fixes the two dispatcher arguments these checks don't need, index at 0 and opt at 0.0f. What an
// opcode takes or gives back travels in value, ptr and the result.
intptr_t dispatch(vst::AEffect* effect, int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
}

} // namespace

// Exit status 2 means wrong usage. Status 1 means a failed check or a missing DLL, window or
// entry, and those three return early because the later steps would use the null handle.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: larkvane-editor-check LARKVANE.DLL\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    check(module != nullptr, "the DLL loads");
    if (module == nullptr) {
        return 1;
    }
    using Entry = vst::AEffect*(VST_CALLBACK*)(vst::audioMasterCallback);
    // Through void*: GetProcAddress's type says nothing of the function's.
    const auto entry =
        reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
    // The class needs no window procedure of its own, since only the child's behaviour is checked.
    // The parent is created without WS_VISIBLE and never shown, so no host window appears on the
    // desktop.
    WNDCLASSW description{};
    description.lpfnWndProc = DefWindowProcW;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"LarkvaneCheckHost";
    RegisterClassW(&description);
    HWND parent = CreateWindowExW(0, L"LarkvaneCheckHost", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 1000,
                                  600, nullptr, nullptr, description.hInstance, nullptr);
    check(parent != nullptr && entry != nullptr, "a host window and the entry");
    if (parent == nullptr || entry == nullptr) {
        return 1;
    }

    vst::AEffect* effect = entry(host);
    check(effect != nullptr && (effect->flags & vst::effFlagsHasEditor) != 0, "has an editor");
    dispatch(effect, vst::effOpen);
    // The parent's HWND travels in ptr. Messages posted during the open are only delivered once
    // this thread pumps them, hence the pump before the child is examined.
    check(dispatch(effect, vst::effEditOpen, 0, parent) == 1, "effEditOpen answers 1");
    pumpMessages();
    dispatch(effect, vst::effEditIdle);
    HWND child = GetWindow(parent, GW_CHILD);
    check(child != nullptr && childCount(parent) == 1, "one child of the host's window");
    // Zeroed first, so a title that can't be read compares as an empty string and fails the check.
    wchar_t title[32] = {};
    GetWindowTextW(child, title, 32);
    check(std::wcscmp(title, L"Larkvane") == 0, "named Larkvane");
    // A client rectangle starts at 0,0, so its right and bottom are already the width and height.
    // The plug-in's rectangle may start elsewhere and needs the subtraction.
    RECT area{};
    GetClientRect(child, &area);
    // effEditGetRect hands back a pointer to a rectangle that this host only reads and doesn't
    // free.
    vst::ERect* rect = nullptr;
    dispatch(effect, vst::effEditGetRect, 0, &rect);
    check(rect != nullptr && area.right == rect->right - rect->left &&
              area.bottom == rect->bottom - rect->top,
          "at the size effEditGetRect gives");
    // The && makes the close run before the count. No messages are pumped in between, so the
    // window must be gone by the time effEditClose returns.
    check(dispatch(effect, vst::effEditClose) == 1 && childCount(parent) == 0,
          "effEditClose takes the window away");
    dispatch(effect, vst::effClose);

    // Several instances, opened and closed in mixed order.
    std::vector<vst::AEffect*> effects;
    for (int i = 0; i < 4; ++i) {
        effects.push_back(entry(host));
        dispatch(effects.back(), vst::effOpen);
    }
    std::vector<bool> open(effects.size(), false);
    // A fixed seed makes the order the same on every run, so a failure can be repeated. The index
    // comes from the bits above 16 because the lowest bits of such a generator repeat after a few
    // steps.
    unsigned step = 28;
    bool allOpened = true, countsRight = true;
    for (int i = 0; i < 300; ++i) {
        step = step * 1103515245u + 12345u;
        const std::size_t which = (step >> 16) % effects.size();
        // open[which] mirrors the state of each editor: a draw closes an open one and opens a
        // closed one, so no instance gets two opens in a row.
        if (open[which]) {
            dispatch(effects[which], vst::effEditIdle);
            dispatch(effects[which], vst::effEditClose);
        } else {
            // After one refused open the && skips the later ones while open[] still flips, so the
            // window counts can go wrong as a consequence of the first failure.
            allOpened = allOpened && dispatch(effects[which], vst::effEditOpen, 0, parent) == 1;
        }
        open[which] = !open[which];
        pumpMessages();
        int want = 0;
        for (const bool o : open) {
            want += o ? 1 : 0;
        }
        countsRight = countsRight && childCount(parent) == want;
    }
    check(allOpened, "300 opens and closes in mixed order: every open answered 1");
    check(countsRight, "300 opens and closes in mixed order: one window per open editor");
    // Some editors may still be open here. No effEditClose is sent for them, so effClose alone has
    // to remove their windows.
    for (vst::AEffect* e : effects) {
        dispatch(e, vst::effClose); // closes what is still open
    }
    pumpMessages();
    check(childCount(parent) == 0, "closing the instances leaves no window");
    DestroyWindow(parent);
    // The DLL is unloaded last, after the instances and the parent are gone, since code in it
    // can't run once it is unmapped.
    FreeLibrary(module);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
