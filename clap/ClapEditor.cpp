/*
 * Runs one instance's editor inside a host's window and carries its edits back to the host. create
 * looks up the host's tables, setParent opens the window and, outside Windows, registers the timer
 * and descriptor whose calls make the editor idle, and destroy undoes this in reverse. An edit
 * goes through performEdit into the core at once and through queue into gestures_, from which
 * deliver hands it on when the plug-in processes or flushes. created_ gates the window calls,
 * while timerRegistered_ and fd_ record what must be let go.
 */
#include "ClapEditor.h"

#include "core/HostText.h"
#include "editor/Editor.h"

#include <algorithm>
#include <cmath>

namespace larkvane {

namespace {

// About 60 Hz, as Ardour drives the VST3 editor; a host may round it.
constexpr uint32_t kTimerMilliseconds = 16;

#if defined(_WIN32)
constexpr const char* kOurApi = clap::kWindowApiWin32;
#else
constexpr const char* kOurApi = clap::kWindowApiX11;
#endif

// The cast is unchecked: Extension must be the host-side table that belongs to id. Null when the
// host has no such extension.
template <typename Extension>
const Extension* hostExtension(const clap::Host* host, const char* id) {
    return host != nullptr && host->getExtension != nullptr
               ? static_cast<const Extension*>(host->getExtension(host, id))
               : nullptr;
}

// A scale of 0, the state before the host gives one, counts as 1. Halves round away from zero: 101
// at 1.5 is 151.5 and becomes 152.
int scaled(int size, double scale) {
    return static_cast<int>(std::lround(size * (scale > 0.0 ? scale : 1.0)));
}

// Caps at 65536 while still unsigned; a side of 4000000000 cast straight to int would turn
// negative.
int clampedSide(uint32_t side) {
    return static_cast<int>(std::min<uint32_t>(side, 1u << 16));
}

} // namespace

ClapEditor::ClapEditor(PluginCore& core, const clap::Host* host) noexcept
    : core_(core), host_(host) {}

// Lets go of the timer and descriptor before the members go, so the host holds no registration for
// a dead editor. After an earlier destroy there is nothing left to unregister.
ClapEditor::~ClapEditor() {
    destroy();
}

bool ClapEditor::isApiSupported(const char* api, bool isFloating) {
    return !isFloating && sameText(api, kOurApi);
}

const char* ClapEditor::preferredApi() {
    return kOurApi;
}

// The host's extensions are asked for here, on the main thread, once an editor is wanted. On
// Linux nothing would drive the editor without the host's timers: no editor then.
bool ClapEditor::create(const char* api, bool isFloating) {
    if (created_ || !isApiSupported(api, isFloating)) {
        return false;
    }
    // Both tables are optional: without them edits still queue and size requests return false.
    hostGui_ = hostExtension<clap::HostGui>(host_, clap::kExtGui);
    hostParams_ = hostExtension<clap::HostParams>(host_, clap::kExtParams);
#if !defined(_WIN32)
    hostTimers_ = hostExtension<clap::HostTimerSupport>(host_, clap::kExtTimerSupport);
    // May be null: the timer alone then drives the editor.
    hostFds_ = hostExtension<clap::HostPosixFdSupport>(host_, clap::kExtPosixFdSupport);
    if (hostTimers_ == nullptr || hostTimers_->registerTimer == nullptr ||
        hostTimers_->unregisterTimer == nullptr) {
        return false;
    }
#endif
    created_ = true;
    return true;
}

void ClapEditor::destroy() {
    // Before close, so that the descriptor is unregistered while the connection behind it is still
    // open.
    stopDriving();
    editor_.close();
    created_ = false;
}

// The flag and fd_ are set only after the matching table was checked, so the pointers need no test
// here. Resetting them makes a second call do nothing.
void ClapEditor::stopDriving() {
    if (timerRegistered_) {
        hostTimers_->unregisterTimer(host_, timer_);
        timerRegistered_ = false;
        timer_ = clap::kInvalidId;
    }
    if (fd_ >= 0) {
        hostFds_->unregisterFd(host_, fd_);
        fd_ = -1;
    }
}

bool ClapEditor::setScale(double scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0.0)) {
        return false;
    }
    scale_ = scale;
    // A size set under the old scale no longer holds; getSize falls back to the scaled default
    // until the window opens or setSize comes.
    width_ = height_ = 0;
    editor_.setScale(scale);
    return true;
}

// An open window reports its real size. Before that, the size from setSize counts, raised to the
// minimum, and failing that the default at the current scale.
bool ClapEditor::getSize(uint32_t* width, uint32_t* height) const {
    if (!created_ || width == nullptr || height == nullptr) {
        return false;
    }
    int w = scaled(editor::Editor::kDefaultWidth, scale_);
    int h = scaled(editor::Editor::kDefaultHeight, scale_);
    if (editor_.isOpen()) {
        editor_.size(w, h);
    } else if (width_ > 0 && height_ > 0) {
        w = std::max(width_, minimumWidth());
        h = std::max(height_, minimumHeight());
    }
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
}

int ClapEditor::minimumWidth() const {
    return scaled(editor::Editor::kMinimumWidth, scale_);
}

int ClapEditor::minimumHeight() const {
    return scaled(editor::Editor::kMinimumHeight, scale_);
}

// The minimum is applied after the cap, so it wins: a width of 0 comes back as the minimum width.
bool ClapEditor::adjustSize(uint32_t* width, uint32_t* height) const {
    if (width == nullptr || height == nullptr) {
        return false;
    }
    *width = static_cast<uint32_t>(std::max(clampedSide(*width), minimumWidth()));
    *height = static_cast<uint32_t>(std::max(clampedSide(*height), minimumHeight()));
    return true;
}

bool ClapEditor::setSize(uint32_t width, uint32_t height) {
    if (!created_ || width == 0 || height == 0) {
        return false;
    }
    // Kept as well as passed on, because setParent applies it to a window opened later.
    width_ = clampedSide(width);
    height_ = clampedSide(height);
    editor_.resize(width_, height_);
    return true;
}

// A second parent replaces the first window, as a reopened editor.
bool ClapEditor::setParent(const clap::Window* window) {
    if (!created_ || window == nullptr || !sameText(window->api, kOurApi)) {
        return false;
    }
#if defined(_WIN32)
    const auto parent = reinterpret_cast<uintptr_t>(window->win32);
#else
    const auto parent = static_cast<uintptr_t>(window->x11);
#endif
    // The old registrations go before open replaces the window, since the descriptor they name
    // belongs to the old one.
    stopDriving();
    // Must be read before open: afterwards getSize answers with the window's own size and the
    // comparison below would find no difference.
    uint32_t announcedWidth = 0, announcedHeight = 0;
    getSize(&announcedWidth, &announcedHeight);
    if (parent == 0 || !editor_.open(*this, &meters_, parent, scale_)) {
        return false;
    }
    if (width_ > 0 && height_ > 0) {
        editor_.resize(width_, height_);
    }
    // The desktop's scale may make the editor larger than the size the host was told.
    int width = 0, height = 0;
    editor_.size(width, height);
    if (static_cast<uint32_t>(width) != announcedWidth ||
        static_cast<uint32_t>(height) != announcedHeight) {
        requestSize(width, height);
    }
#if !defined(_WIN32)
    // The answer is stored so that onTimer and stopDriving act only on a timer the host granted.
    timerRegistered_ = hostTimers_->registerTimer(host_, kTimerMilliseconds, &timer_);
    const int fd = editor_.eventDescriptor();
    // unregisterFd is required too, so that nothing is registered that could not be let go.
    // Otherwise fd_ stays -1 and the timer does the work.
    if (fd >= 0 && hostFds_ != nullptr && hostFds_->registerFd != nullptr &&
        hostFds_->unregisterFd != nullptr && hostFds_->registerFd(host_, fd, clap::kPosixFdRead)) {
        fd_ = fd;
    }
#endif
    return true;
}

// Opens nothing itself: the window comes with setParent, and before that the answer is false.
bool ClapEditor::show() const {
    return editor_.isOpen();
}

// A call for another id, or one that comes after stopDriving, is ignored.
void ClapEditor::onTimer(clap::Id timer) {
    if (timerRegistered_ && timer == timer_) {
        editor_.idle();
    }
}

void ClapEditor::onFd(int fd) {
    if (fd_ >= 0 && fd == fd_) {
        editor_.idle();
    }
}

void ClapEditor::deliver(const clap::OutputEvents* out) noexcept {
    if (out == nullptr || out->tryPush == nullptr) {
        return;
    }
    GestureQueue::Gesture gesture{};
    // A gesture is popped only after the host took it, so a refused one stays at the front and is
    // offered first next time.
    while (gestures_.peek(gesture)) {
        bool taken = false;
        if (gesture.type == clap::kEventParamValue) {
            clap::EventParamValue event{};
            // Time 0 places the event at the first frame of the block.
            event.header = {sizeof event, 0, clap::kCoreEventSpace, gesture.type, 0};
            event.paramId = gesture.id;
            event.noteId = -1;
            event.portIndex = -1;
            event.channel = -1;
            event.key = -1;
            event.value = gesture.value;
            taken = out->tryPush(out, &event.header);
        } else {
            // Begin and end carry no value, so they go out in the shorter struct with its own size
            // in the header.
            clap::EventParamGesture event{};
            event.header = {sizeof event, 0, clap::kCoreEventSpace, gesture.type, 0};
            event.paramId = gesture.id;
            taken = out->tryPush(out, &event.header);
        }
        if (!taken) {
            return; // the rest in the next block, still in order
        }
        gestures_.pop();
    }
}

float ClapEditor::parameterValue(int index) const {
    return core_.getParameter(index);
}

// Pushes before asking for the flush, so that a host that flushes promptly finds the event. The
// parameter index serves as its CLAP id.
void ClapEditor::queue(uint16_t type, int index, double value) {
    gestures_.push({type, static_cast<clap::Id>(index), value});
    if (hostParams_ != nullptr && hostParams_->requestFlush != nullptr) {
        hostParams_->requestFlush(host_);
    }
}

void ClapEditor::beginEdit(int index) {
    queue(clap::kEventParamGestureBegin, index, 0.0);
}

// The instance's value at once, so the editor and a state save show it before the host has
// taken the event.
void ClapEditor::performEdit(int index, float value) {
    core_.setParameter(index, value);
    queue(clap::kEventParamValue, index, value);
}

// Begin, values and end share one queue, which keeps them in the order the user made them.
void ClapEditor::endEdit(int index) {
    queue(clap::kEventParamGestureEnd, index, 0.0);
}

// The sides are tested before the casts, as -1 would become 4294967295. The result says whether
// the host agreed.
bool ClapEditor::requestSize(int width, int height) {
    return hostGui_ != nullptr && hostGui_->requestResize != nullptr && width > 0 && height > 0 &&
           hostGui_->requestResize(host_, static_cast<uint32_t>(width),
                                   static_cast<uint32_t>(height));
}

} // namespace larkvane
