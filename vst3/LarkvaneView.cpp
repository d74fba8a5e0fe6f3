/*
 * Shows the editor in a window the host supplies and carries its edits back to the component.
 * attached opens the editor, applies a size given earlier, joins the host's run loop outside
 * Windows, and asks the frame for the size that results; close undoes this, run loop first. An
 * edit is stored in the component before the host's handler hears of it. On platforms with a run
 * loop, setFrame has to come before attached, because the loop is looked up through the frame.
 */
#include "LarkvaneView.h"

#include "LarkvaneComponent.h"
#include "editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace larkvane {

namespace {

using namespace vst3;

// The host's run loop calls back at about 60 Hz, as Ardour's does for the views it shows.
constexpr uint64_t kTimerMilliseconds = 16;

bool isOurPlatform(FIDString type) {
#if defined(_WIN32)
    const char* ours = kPlatformTypeHWND;
#else
    const char* ours = kPlatformTypeX11EmbedWindowID;
#endif
    return type != nullptr && std::strcmp(type, ours) == 0;
}

// Rounds to the nearest pixel, halves away from zero: 301 at scale 1.5 is 451.5 and gives 452.
// Scale 0, meaning the host has given none, counts as 1.
int scaled(int size, double scale) {
    return static_cast<int>(std::lround(size * (scale > 0.0 ? scale : 1.0)));
}

} // namespace

// The view starts with one reference, its creator's. Its own reference to the component keeps
// alive the values and meters the editor reads.
LarkvaneView::LarkvaneView(LarkvaneComponent& component) : references_(1), component_(component) {
    component_.addRef();
}

LarkvaneView::~LarkvaneView() {
    // The editor was given a pointer to the component's meters, so it closes while the view still
    // holds its reference to the component.
    close();
    component_.release();
}

tresult LarkvaneView::queryInterface(const TUID iid, void** object) {
    if (object == nullptr) {
        return kInvalidArgument;
    }
    // Each interface base has its own address inside the object, so the cast must match the id
    // asked for. FUnknown is answered through the IPlugView base, which gives one fixed identity
    // pointer.
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, kIPlugViewIid)) {
        *object = static_cast<IPlugView*>(this);
    } else if (sameUid(iid, kIPlugViewContentScaleSupportIid)) {
        *object = static_cast<IPlugViewContentScaleSupport*>(this);
    } else if (sameUid(iid, kIEventHandlerIid)) {
        *object = static_cast<IEventHandler*>(this);
    } else if (sameUid(iid, kITimerHandlerIid)) {
        *object = static_cast<ITimerHandler*>(this);
    } else {
        *object = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32_t LarkvaneView::addRef() {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t LarkvaneView::release() {
    // fetch_sub returns the count before the call, hence the minus 1. The acquire and release
    // order lets the deleting thread see what other threads wrote before their release; left is a
    // local, so it outlives the delete.
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

tresult LarkvaneView::isPlatformTypeSupported(FIDString type) {
    return isOurPlatform(type) ? kResultTrue : kResultFalse;
}

// A second attached without removed replaces the first editor, as a reopened one.
tresult LarkvaneView::attached(void* parent, FIDString type) {
    if (parent == nullptr || !isOurPlatform(type)) {
        return kResultFalse;
    }
    close();
    if (!editor_.open(*this, &component_.meters(), reinterpret_cast<uintptr_t>(parent), scale_)) {
        return kResultFalse;
    }
    // Applies the last size from onSize, which is kept after removed, so a view attached again
    // opens at that size.
    if (pendingWidth_ > 0 && pendingHeight_ > 0) {
        editor_.resize(pendingWidth_, pendingHeight_);
    }
    startRunLoop();
    int width = 0, height = 0;
    editor_.size(width, height);
    // The result is ignored: a host that refuses the size, or has set no frame, still gets an
    // attached view.
    requestSize(width, height);
    return kResultOk;
}

tresult LarkvaneView::removed() {
    close();
    return kResultOk;
}

void LarkvaneView::close() {
    // Callbacks end before the editor closes, and the descriptor is unregistered while the editor
    // that supplied it is still open.
    stopRunLoop();
    editor_.close();
}

// Ardour asks for the run loop only while a view is open: it is taken here, not before.
void LarkvaneView::startRunLoop() {
#if !defined(_WIN32)
    void* found = nullptr;
    // Without a frame or a run loop attached still succeeds; runLoop_ stays null and stopRunLoop
    // then has nothing to undo.
    if (frame_ == nullptr ||
        frame_->queryInterface(reinterpret_cast<const char*>(kIRunLoopIid.data()), &found) !=
            kResultOk ||
        found == nullptr) {
        return;
    }
    // queryInterface handed over a reference, which stopRunLoop releases. The two registrations
    // can fail independently, so each result is kept and only a successful one is undone.
    runLoop_ = static_cast<IRunLoop*>(found);
    timerRegistered_ = runLoop_->registerTimer(this, kTimerMilliseconds) == kResultOk;
    const int descriptor = editor_.eventDescriptor();
    handlerRegistered_ =
        descriptor >= 0 && runLoop_->registerEventHandler(this, descriptor) == kResultOk;
#endif
}

void LarkvaneView::stopRunLoop() {
    if (runLoop_ == nullptr) {
        return;
    }
    if (timerRegistered_) {
        runLoop_->unregisterTimer(this);
    }
    if (handlerRegistered_) {
        runLoop_->unregisterEventHandler(this);
    }
    timerRegistered_ = handlerRegistered_ = false;
    runLoop_->release();
    runLoop_ = nullptr;
}

tresult LarkvaneView::onWheel(float) {
    return kResultFalse;
}

// Only characters reach the editor this way (a value being typed); everything else goes back.
tresult LarkvaneView::onKeyDown(TChar key, int16_t, int16_t) {
    // Printable ASCII only, 0x20 to 0x7e: 'A' (0x41) goes on to the editor, while 0 and 'é' (0xe9)
    // are left to the host.
    if (key < 0x20 || key > 0x7e) {
        return kResultFalse;
    }
    return editor_.key(editor::EditorKey::Character, static_cast<char32_t>(key), 0) ? kResultTrue
                                                                                    : kResultFalse;
}

tresult LarkvaneView::onKeyUp(TChar, int16_t, int16_t) {
    return kResultFalse;
}

void LarkvaneView::currentSize(int& width, int& height) const {
    if (editor_.isOpen()) {
        editor_.size(width, height);
        return;
    }
    width = scaled(editor::Editor::kDefaultWidth, scale_);
    height = scaled(editor::Editor::kDefaultHeight, scale_);
    // A pending size is already in the host's pixels, so only the minimum is scaled: 100 pending
    // against a scaled minimum of 400 gives 400.
    if (pendingWidth_ > 0 && pendingHeight_ > 0) {
        width = std::max(pendingWidth_, scaled(editor::Editor::kMinimumWidth, scale_));
        height = std::max(pendingHeight_, scaled(editor::Editor::kMinimumHeight, scale_));
    }
}

tresult LarkvaneView::getSize(ViewRect* size) {
    if (size == nullptr) {
        return kInvalidArgument;
    }
    int width = 0, height = 0;
    currentSize(width, height);
    *size = ViewRect{0, 0, width, height};
    return kResultOk;
}

tresult LarkvaneView::onSize(ViewRect* newSize) {
    if (newSize == nullptr) {
        return kInvalidArgument;
    }
    // The rectangle need not start at zero: left 10 and right 810 make a width of 800.
    const int width = newSize->right - newSize->left;
    const int height = newSize->bottom - newSize->top;
    if (width <= 0 || height <= 0) {
        return kInvalidArgument;
    }
    pendingWidth_ = width;
    pendingHeight_ = height;
    editor_.resize(width, height);
    return kResultOk;
}

tresult LarkvaneView::onFocus(TBool) {
    return kResultOk;
}

// The frame is the host's for as long as the view is shown: not counted, as hosts expect.
tresult LarkvaneView::setFrame(IPlugFrame* frame) {
    frame_ = frame;
    return kResultOk;
}

tresult LarkvaneView::canResize() {
    return kResultTrue;
}

// Any size down to the editor's minimum at the host's scale.
tresult LarkvaneView::checkSizeConstraint(ViewRect* rect) {
    if (rect == nullptr) {
        return kInvalidArgument;
    }
    // The top left corner stays put and only right and bottom move: with a scaled minimum width of
    // 400, left 10 and right 110 become 10 and 410.
    rect->right = rect->left +
                  std::max(rect->right - rect->left, scaled(editor::Editor::kMinimumWidth, scale_));
    rect->bottom = rect->top + std::max(rect->bottom - rect->top,
                                        scaled(editor::Editor::kMinimumHeight, scale_));
    return kResultTrue;
}

tresult LarkvaneView::setContentScaleFactor(float factor) {
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0.0f)) {
        return kInvalidArgument;
    }
    scale_ = factor;
    // The stored size was measured at the old scale, so it is dropped; a later onSize sets a new
    // one.
    pendingWidth_ = pendingHeight_ = 0;
    if (editor_.isOpen()) {
        editor_.setScale(factor);
        int width = 0, height = 0;
        editor_.size(width, height);
        requestSize(width, height);
    }
    return kResultOk;
}

void LarkvaneView::onFDIsSet(int) {
    // The descriptor and the timer lead to the same idle call, so the editor is still driven by
    // the timer when no descriptor was registered.
    editor_.idle();
}

void LarkvaneView::onTimer() {
    editor_.idle();
}

float LarkvaneView::parameterValue(int index) const {
    return static_cast<float>(component_.getParamNormalized(static_cast<ParamID>(index)));
}

void LarkvaneView::beginEdit(int index) {
    // The handler is loaded once, so the pointer tested is the pointer called even if the host
    // replaces it meanwhile. Without a handler the gesture is simply not reported.
    if (IComponentHandler* handler = component_.componentHandler()) {
        handler->beginEdit(static_cast<ParamID>(index));
    }
}

// The component's value at once, so the editor and getState show it before the host's next
// block brings the same value back.
void LarkvaneView::performEdit(int index, float value) {
    component_.setParamNormalized(static_cast<ParamID>(index), value);
    if (IComponentHandler* handler = component_.componentHandler()) {
        handler->performEdit(static_cast<ParamID>(index), value);
    }
}

void LarkvaneView::endEdit(int index) {
    if (IComponentHandler* handler = component_.componentHandler()) {
        handler->endEdit(static_cast<ParamID>(index));
    }
}

bool LarkvaneView::requestSize(int width, int height) {
    // False means that no frame is set or that the host declined, so the window keeps its size.
    if (frame_ == nullptr) {
        return false;
    }
    ViewRect rect{0, 0, width, height};
    return frame_->resizeView(this, &rect) == kResultOk;
}

} // namespace larkvane
