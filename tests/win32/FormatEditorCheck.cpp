// The VST3 and CLAP editors in a Windows host of our own, run under wine by the MinGW stage:
// each opens as a child of the host's window (VST3 attached("HWND"), CLAP set_parent with a
// win32 window), named Larkvane, at the size it reports, survives 300 opens and closes across
// several instances, and leaves no window behind.
//   larkvane-format-editor-check.exe LARKVANE.VST3 LARKVANE.CLAP   exit status 0 when all held

#include "clap/ClapAbi.h"
#include "vst3/Vst3Component.h"
#include "vst3/Vst3Controller.h"
#include "vst3/Vst3Factory.h"
#include "vst3/Vst3View.h"

#include "WindowChecks.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <vector>

namespace {

using wincheck::check;
using wincheck::childCount;
using wincheck::failures;
using wincheck::pumpMessages;

// Also used for exported data: for clap_entry the type is a pointer to a structure rather than to
// a function. A missing export gives null, which the callers test.
template <typename Function> Function entryOf(HMODULE module, const char* name) {
    // Through void*: GetProcAddress's type says nothing of the function's.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// One editor of a format: open it into the parent, close it, and its size while open.
struct FormatEditor {
    // True only when the whole opening sequence succeeded. The same instance is opened again after
    // a close, so this must work repeatedly.
    std::function<bool(HWND)> open;
    std::function<void()> close;
    // Call only between open and close: the VST3 version reads through a view that close sets to
    // null.
    std::function<void(int&, int&)> size;
};

// The checks every format's editor is held to, on `count` instances made by `make`.
void checkEditors(const char* format, HWND parent, const std::function<FormatEditor(int)>& make) {
    // One buffer serves all the messages. It is rewritten before each check, so what the check
    // prints depends on the snprintf just above it.
    char what[160];
    std::vector<FormatEditor> editors;
    // All four instances exist before the first open, so make runs exactly once for each index
    // from 0 to 3, and callers can use the index as a slot number.
    for (int i = 0; i < 4; ++i) {
        editors.push_back(make(i));
    }
    std::snprintf(what, sizeof what, "%s: the editor opens in the host's window", format);
    check(editors[0].open(parent), what);
    pumpMessages();
    HWND child = GetWindow(parent, GW_CHILD);
    std::snprintf(what, sizeof what, "%s: one child of the host's window", format);
    check(child != nullptr && childCount(parent) == 1, what);
    wchar_t title[32] = {};
    GetWindowTextW(child, title, 32);
    std::snprintf(what, sizeof what, "%s: named Larkvane", format);
    check(std::wcscmp(title, L"Larkvane") == 0, what);
    RECT area{};
    // The client area starts at 0,0, so right and bottom can be compared directly with the width
    // and height the format reports.
    GetClientRect(child, &area);
    int width = 0, height = 0;
    editors[0].size(width, height);
    std::snprintf(what, sizeof what, "%s: at the size it reports", format);
    check(area.right == width && area.bottom == height, what);
    // The count follows without pumping messages, so close must have destroyed the window by the
    // time it returns.
    editors[0].close();
    std::snprintf(what, sizeof what, "%s: closing takes the window away", format);
    check(childCount(parent) == 0, what);

    std::vector<bool> open(editors.size(), false);
    unsigned step = 28;
    bool allOpened = true, countsRight = true;
    for (int i = 0; i < 300; ++i) {
        // Unsigned arithmetic wraps, so the sequence is well defined and the same for both
        // formats. The first step turns 28 into 833668133, whose bits above 16 are 12720, and
        // 12720 % 4 picks instance 0.
        step = step * 1103515245u + 12345u;
        const std::size_t which = (step >> 16) % editors.size();
        if (open[which]) {
            editors[which].close();
        } else {
            // The && stops further opens after the first refusal, though open[] keeps flipping. A
            // failed open can therefore also show up as a wrong window count.
            allOpened = allOpened && editors[which].open(parent);
        }
        open[which] = !open[which];
        pumpMessages();
        int want = 0;
        for (const bool o : open) {
            want += o ? 1 : 0;
        }
        // Compared after every toggle, so a window that is left over for one step is noticed even
        // if a later close removes it.
        countsRight = countsRight && childCount(parent) == want;
    }
    std::snprintf(what, sizeof what, "%s: 300 opens and closes in mixed order, each opened",
                  format);
    check(allOpened, what);
    std::snprintf(what, sizeof what, "%s: one window per open editor throughout", format);
    check(countsRight, what);
    // Each of the 300 steps flips one flag, so an even number of editors is still open here. They
    // must be closed before the callers destroy the instances behind them.
    for (std::size_t i = 0; i < editors.size(); ++i) {
        if (open[i]) {
            editors[i].close();
        }
    }
    pumpMessages();
    std::snprintf(what, sizeof what, "%s: no window left behind", format);
    check(childCount(parent) == 0, what);
}

// Runs the shared checks on the VST3 module. Without a factory nothing more can be tried, so it
// returns with the failure already counted.
void checkVst3(HMODULE module, HWND parent) {
    using Factory = vst3::IPluginFactory*(VST3_API*)();
    const auto factoryEntry = entryOf<Factory>(module, "GetPluginFactory");
    vst3::IPluginFactory* factory = factoryEntry != nullptr ? factoryEntry() : nullptr;
    check(factory != nullptr, "VST3: the factory");
    if (factory == nullptr) {
        return;
    }
    // The first class the factory lists is the one instantiated, so the component must stay at
    // index 0.
    vst3::PClassInfo info{};
    factory->getClassInfo(0, &info);
    struct Instance {
        vst3::IEditController* controller = nullptr;
        vst3::IPlugView* view = nullptr;
    };
    // The closures keep references to elements of this vector, so it is given its full size at
    // once and must not grow. Being static, it is reachable from the lambda without a capture.
    static std::vector<Instance> instances(4);
    checkEditors("VST3", parent, [factory, &info](int i) {
        void* object = nullptr;
        factory->createInstance(
            info.cid, reinterpret_cast<const char*>(vst3::kIComponentIid.data()), &object);
        auto* component = static_cast<vst3::IComponent*>(object);
        component->initialize(nullptr);
        void* controller = nullptr;
        // The controller is asked of the component itself, so one object answers for both. The
        // query adds a reference of its own, which keeps the object alive after the component's
        // reference is released.
        component->queryInterface(reinterpret_cast<const char*>(vst3::kIEditControllerIid.data()),
                                  &controller);
        component->release();
        Instance& instance = instances[static_cast<std::size_t>(i)];
        instance.controller = static_cast<vst3::IEditController*>(controller);
        return FormatEditor{[&instance](HWND p) {
                                // Each open makes a new view, since close releases the old one.
                                // The platform type is asked about before attaching, as a host
                                // would do.
                                instance.view = instance.controller->createView("editor");
                                return instance.view != nullptr &&
                                       instance.view->isPlatformTypeSupported(
                                           vst3::kPlatformTypeHWND) == vst3::kResultTrue &&
                                       instance.view->attached(p, vst3::kPlatformTypeHWND) ==
                                           vst3::kResultOk;
                            },
                            [&instance] {
                                // removed() detaches the view from the parent before the last use
                                // of the pointer. Setting it to null marks the instance as closed.
                                if (instance.view != nullptr) {
                                    instance.view->removed();
                                    instance.view->release();
                                    instance.view = nullptr;
                                }
                            },
                            [&instance](int& w, int& h) {
                                vst3::ViewRect rect{};
                                instance.view->getSize(&rect);
                                w = rect.right - rect.left;
                                h = rect.bottom - rect.top;
                            }};
    });
    // By now checkEditors has closed every view. terminate() pairs with the initialize() made
    // through the component, and release() gives up the reference from the query.
    for (Instance& instance : instances) {
        instance.controller->terminate();
        instance.controller->release();
    }
}

// This host offers no extensions at all, so the editor has to keep itself running here without
// timers from the host.
const void* noExtension(const clap::Host*, const char*) {
    return nullptr;
}

// One empty function fills all three request callbacks, so a request from the plug-in does nothing
// but is still a valid call.
void noRequest(const clap::Host*) {}

void checkClap(HMODULE module, HWND parent) {
    // clap_entry is a structure, not a function, so the symbol's address is used directly. init()
    // has to come before getFactory().
    const auto* entry = entryOf<const clap::PluginEntry*>(module, "clap_entry");
    check(entry != nullptr && entry->init("larkvane.clap"), "CLAP: the entry");
    if (entry == nullptr) {
        return;
    }
    const auto* factory =
        static_cast<const clap::PluginFactory*>(entry->getFactory(clap::kPluginFactoryId));
    // The plug-ins are given this structure's address, so it must outlive them. Static storage
    // ensures that and lets the lambda use it without a capture.
    static const clap::Host host = {clap::kVersion, nullptr,   "check",   "",       "", "",
                                    noExtension,    noRequest, noRequest, noRequest};
    static std::vector<const clap::Plugin*> plugins(4, nullptr);
    checkEditors("CLAP", parent, [factory](int i) {
        // A reference to the slot, so the assignment stores the pointer for the destroy loop
        // below. The closures then capture the pointer's value, which is why they are built after
        // it is set.
        const clap::Plugin*& plugin = plugins[static_cast<std::size_t>(i)];
        plugin =
            factory->createPlugin(factory, &host, factory->getPluginDescriptor(factory, 0)->id);
        // init() comes before the extension query, because CLAP lets a plug-in answer such queries
        // only from then on.
        plugin->init(plugin);
        const auto* gui =
            static_cast<const clap::PluginGui*>(plugin->getExtension(plugin, clap::kExtGui));
        return FormatEditor{[plugin, gui](HWND p) {
                                clap::Window window{clap::kWindowApiWin32, {}};
                                window.win32 = p;
                                // The calls run in the order CLAP expects, and the first refusal
                                // ends the chain and makes the open fail. A null gui is caught
                                // first.
                                return gui != nullptr &&
                                       gui->isApiSupported(plugin, clap::kWindowApiWin32, false) &&
                                       gui->create(plugin, clap::kWindowApiWin32, false) &&
                                       gui->setScale(plugin, 1.0) &&
                                       gui->setParent(plugin, &window) && gui->show(plugin);
                            },
                            [plugin, gui] {
                                // Destroys only the editor. The plug-in instance stays, so the
                                // next open can create another.
                                gui->hide(plugin);
                                gui->destroy(plugin);
                            },
                            [plugin, gui](int& w, int& h) {
                                uint32_t width = 0, height = 0;
                                gui->getSize(plugin, &width, &height);
                                w = static_cast<int>(width);
                                h = static_cast<int>(height);
                            }};
    });
    // The editors are closed by now. The instances go first and the entry is shut down after them,
    // as nothing from the module may be used after deinit().
    for (const clap::Plugin* plugin : plugins) {
        plugin->destroy(plugin);
    }
    entry->deinit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: larkvane-format-editor-check LARKVANE.VST3 LARKVANE.CLAP\n");
        return 2;
    }
    WNDCLASSW description{};
    description.lpfnWndProc = DefWindowProcW;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"LarkvaneFormatCheckHost";
    RegisterClassW(&description);
    HWND parent = CreateWindowExW(0, L"LarkvaneFormatCheckHost", L"host", WS_OVERLAPPEDWINDOW, 0, 0,
                                  1600, 1000, nullptr, nullptr, description.hInstance, nullptr);
    check(parent != nullptr, "a host window");
    // Both modules are loaded and checked before the early return, so one run reports each that
    // fails to load.
    HMODULE vst3Module = LoadLibraryA(argv[1]);
    check(vst3Module != nullptr, "the VST3 module loads");
    HMODULE clapModule = LoadLibraryA(argv[2]);
    check(clapModule != nullptr, "the CLAP module loads");
    if (parent == nullptr || vst3Module == nullptr || clapModule == nullptr) {
        return 1;
    }
    checkVst3(vst3Module, parent);
    checkClap(clapModule, parent);
    // The modules are unloaded only after their checks have destroyed the instances and the parent
    // window is gone.
    DestroyWindow(parent);
    FreeLibrary(clapModule);
    FreeLibrary(vst3Module);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
