/*
 * Fixes the binary shape of the calls between a host and a plug-in's editor, with no logic of its
 * own. The host attaches an IPlugView to a native parent window and gives it an IPlugFrame,
 * through which the view asks for a new size. Virtual methods take their table slots in
 * declaration order, so reordering or inserting one breaks binaries built against the old order.
 */
#pragma once

// The editor's side of the VST 3 interface: the view a controller makes, the frame the host puts
// it in, content scale, and on Linux the host's run loop that drives it.

#include "Vst3Base.h"

namespace vst3 {

// Holds edges, not a width and height: left 10 and right 410 make a view 400 wide.
struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
// Four 4-byte fields without padding; both sides read the same memory through a pointer.
static_assert(sizeof(ViewRect) == 16, "view rectangle layout");

// Compare these by content, as with strcmp: a FIDString from another binary has a different
// address.
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
constexpr const char* kPlatformTypeHWND = "HWND";

class IPlugView;

class IPlugFrame : public FUnknown {
  public:
    virtual tresult VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;

  protected:
    // Protected, so nobody can delete through the interface, and non-virtual, so it takes no table
    // slot; lifetime goes through addRef and release.
    ~IPlugFrame() = default;
};

class IPlugView : public FUnknown {
  public:
    virtual tresult VST3_API isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult VST3_API attached(void* parent, FIDString type) = 0;
    virtual tresult VST3_API removed() = 0;
    virtual tresult VST3_API onWheel(float distance) = 0;
    virtual tresult VST3_API onKeyDown(TChar key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult VST3_API onKeyUp(TChar key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult VST3_API getSize(ViewRect* size) = 0;
    virtual tresult VST3_API onSize(ViewRect* newSize) = 0;
    virtual tresult VST3_API onFocus(TBool state) = 0;
    virtual tresult VST3_API setFrame(IPlugFrame* frame) = 0;
    // The answer is a tresult: kResultTrue is 0, so a plain truth test would invert it.
    virtual tresult VST3_API canResize() = 0;
    virtual tresult VST3_API checkSizeConstraint(ViewRect* rect) = 0;

  protected:
    ~IPlugView() = default;
};

class IPlugViewContentScaleSupport : public FUnknown {
  public:
    virtual tresult VST3_API setContentScaleFactor(float factor) = 0;

  protected:
    ~IPlugViewContentScaleSupport() = default;
};

// Linux only: the host's loop, which calls the plug-in back on its GUI thread.
class IEventHandler : public FUnknown {
  public:
    virtual void VST3_API onFDIsSet(int fd) = 0;

  protected:
    ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown {
  public:
    virtual void VST3_API onTimer() = 0;

  protected:
    ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown {
  public:
    virtual tresult VST3_API registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual tresult VST3_API unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult VST3_API registerTimer(ITimerHandler* handler, uint64_t milliseconds) = 0;
    virtual tresult VST3_API unregisterTimer(ITimerHandler* handler) = 0;

  protected:
    ~IRunLoop() = default;
};

// Stored bytes differ by platform: the first word gives 36 7F AF 01 on Linux, 01 AF 7F 36 on
// Windows.
constexpr Uid kIPlugFrameIid = makeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
constexpr Uid kIPlugViewContentScaleSupportIid =
    makeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
constexpr Uid kIRunLoopIid = makeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
constexpr Uid kIEventHandlerIid = makeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
constexpr Uid kITimerHandlerIid = makeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
constexpr Uid kIEditControllerHostEditingIid =
    makeUid(0xC1271208, 0x70594098, 0xB9DD34B3, 0x6BB0195E);

} // namespace vst3
