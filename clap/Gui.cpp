// clap.gui, clap.timer-support and clap.posix-fd-support: the host's calls handed to the
// instance's editor.

#include "ClapPlugin.h"
#include "Extensions.h"

namespace larkvane {

namespace {

// Shared by the callbacks that need an instance: a null plug-in pointer becomes a null editor,
// which each caller tests before use. The editor is a member of the instance, so the pointer is
// good only while the instance lives.
ClapEditor* editorOf(const clap::Plugin* plugin) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    return instance != nullptr ? &instance->editor() : nullptr;
}

bool isApiSupported(const clap::Plugin*, const char* api, bool isFloating) {
    return ClapEditor::isApiSupported(api, isFloating);
}

// A constant of ours, not a copy: the host may keep the pointer.
bool getPreferredApi(const clap::Plugin*, const char** api, bool* isFloating) {
    // Both pointers are checked before either is written, so a refused call leaves the host's
    // variables as they were.
    if (api == nullptr || isFloating == nullptr) {
        return false;
    }
    *api = ClapEditor::preferredApi();
    *isFloating = false;
    return true;
}

bool create(const clap::Plugin* plugin, const char* api, bool isFloating) {
    ClapEditor* editor = editorOf(plugin);
    // The short circuit answers false for a null plug-in pointer without touching an editor; the
    // forwarding calls below use the same form.
    return editor != nullptr && editor->create(api, isFloating);
}

void destroy(const clap::Plugin* plugin) {
    if (ClapEditor* editor = editorOf(plugin)) {
        editor->destroy();
    }
}

bool setScale(const clap::Plugin* plugin, double scale) {
    ClapEditor* editor = editorOf(plugin);
    return editor != nullptr && editor->setScale(scale);
}

bool getSize(const clap::Plugin* plugin, uint32_t* width, uint32_t* height) {
    const ClapEditor* editor = editorOf(plugin);
    return editor != nullptr && editor->getSize(width, height);
}

bool canResize(const clap::Plugin*) {
    return true;
}

// Width and height may change independently. With no aspect ratio to preserve, the two ratio
// numbers stay zero and carry no meaning.
bool getResizeHints(const clap::Plugin*, clap::GuiResizeHints* hints) {
    if (hints == nullptr) {
        return false;
    }
    *hints = clap::GuiResizeHints{true, true, false, 0, 0};
    return true;
}

bool adjustSize(const clap::Plugin* plugin, uint32_t* width, uint32_t* height) {
    const ClapEditor* editor = editorOf(plugin);
    return editor != nullptr && editor->adjustSize(width, height);
}

bool setSize(const clap::Plugin* plugin, uint32_t width, uint32_t height) {
    ClapEditor* editor = editorOf(plugin);
    return editor != nullptr && editor->setSize(width, height);
}

bool setParent(const clap::Plugin* plugin, const clap::Window* window) {
    ClapEditor* editor = editorOf(plugin);
    return editor != nullptr && editor->setParent(window);
}

// Embedded only: there is no floating window to keep above another.
bool setTransient(const clap::Plugin*, const clap::Window*) {
    return false;
}

// A title matters only to a floating window, so the text is ignored, but the table still needs a
// function the host can call.
void suggestTitle(const clap::Plugin*, const char*) {}

bool show(const clap::Plugin* plugin) {
    const ClapEditor* editor = editorOf(plugin);
    return editor != nullptr && editor->show();
}

// The host hides its own window around the child; nothing of ours to hide.
bool hide(const clap::Plugin* plugin) {
    return editorOf(plugin) != nullptr;
}

// The timer id is passed on unchecked, so telling one timer from another is left to the editor.
void onTimer(const clap::Plugin* plugin, clap::Id timer) {
    if (ClapEditor* editor = editorOf(plugin)) {
        editor->onTimer(timer);
    }
}

// The event flags are dropped: the editor learns which descriptor woke it, not whether it became
// readable, writable or failed.
void onFd(const clap::Plugin* plugin, int fd, uint32_t) {
    if (ClapEditor* editor = editorOf(plugin)) {
        editor->onFd(fd);
    }
}

// Entries are matched by position, so their order must follow the struct. Swapping two with the
// same signature, such as getSize and adjustSize or show and hide, would still compile.
constexpr clap::PluginGui kGui = {
    isApiSupported, getPreferredApi, create,         destroy,    setScale,
    getSize,        canResize,       getResizeHints, adjustSize, setSize,
    setParent,      setTransient,    suggestTitle,   show,       hide};
constexpr clap::PluginTimerSupport kTimerSupport = {onTimer};
constexpr clap::PluginPosixFdSupport kPosixFdSupport = {onFd};

} // namespace

const clap::PluginGui* guiExtension() noexcept {
    return &kGui;
}

const clap::PluginTimerSupport* timerSupportExtension() noexcept {
    return &kTimerSupport;
}

// Defined on every platform, although findExtension hands it out only where _WIN32 is not defined.
const clap::PluginPosixFdSupport* posixFdSupportExtension() noexcept {
    return &kPosixFdSupport;
}

} // namespace larkvane
