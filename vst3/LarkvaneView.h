#pragma once

#include "Vst3View.h"
#include "editor/EditorHost.h"
#include "editor/window/EditorSlot.h"

#include <atomic>

namespace larkvane {

class LarkvaneComponent;

// The editor as a VST 3 view: opened into the host's window in attached, driven by the host's
// run loop (a timer and the X connection's descriptor) on Linux and by its own timer on
// Windows, closed in removed. The editor's gestures go to the component handler; its values are
// the component's own, so the controller and the processor never disagree.
class LarkvaneView final : public vst3::IPlugView,
                           public vst3::IPlugViewContentScaleSupport,
                           public vst3::IEventHandler,
                           public vst3::ITimerHandler,
                           private editor::EditorHost {
  public:
    // Holds a reference to the component for as long as the view lives.
    explicit LarkvaneView(LarkvaneComponent& component);
    ~LarkvaneView() override;
    LarkvaneView(const LarkvaneView&) = delete;
    LarkvaneView& operator=(const LarkvaneView&) = delete;

    // FUnknown, for every base.
    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_API addRef() override;
    uint32_t VST3_API release() override;

    // IPlugView.
    vst3::tresult VST3_API isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult VST3_API attached(void* parent, vst3::FIDString type) override;
    vst3::tresult VST3_API removed() override;
    vst3::tresult VST3_API onWheel(float distance) override;
    vst3::tresult VST3_API onKeyDown(vst3::TChar key, int16_t keyCode, int16_t modifiers) override;
    vst3::tresult VST3_API onKeyUp(vst3::TChar key, int16_t keyCode, int16_t modifiers) override;
    vst3::tresult VST3_API getSize(vst3::ViewRect* size) override;
    vst3::tresult VST3_API onSize(vst3::ViewRect* newSize) override;
    vst3::tresult VST3_API onFocus(vst3::TBool state) override;
    vst3::tresult VST3_API setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult VST3_API canResize() override;
    vst3::tresult VST3_API checkSizeConstraint(vst3::ViewRect* rect) override;

    // IPlugViewContentScaleSupport: the host's scale, over the desktop's.
    vst3::tresult VST3_API setContentScaleFactor(float factor) override;

    // The run loop's calls.
    void VST3_API onFDIsSet(int fd) override;
    void VST3_API onTimer() override;

  private:
    // EditorHost.
    float parameterValue(int index) const override;
    void beginEdit(int index) override;
    void performEdit(int index, float value) override;
    void endEdit(int index) override;
    bool requestSize(int width, int height) override;

    void startRunLoop();
    void stopRunLoop();
    // The size of the editor open, or the one it will open at.
    void currentSize(int& width, int& height) const;
    void close();

    std::atomic<uint32_t> references_;
    LarkvaneComponent& component_;
    vst3::IPlugFrame* frame_ = nullptr;
    vst3::IRunLoop* runLoop_ = nullptr;
    bool timerRegistered_ = false;
    bool handlerRegistered_ = false;
    double scale_ = 0.0;                       // the host's; 0 until it gives one
    int pendingWidth_ = 0, pendingHeight_ = 0; // a size set before the editor opened
    // Last: the editor goes before what it uses.
    editor::EditorSlot editor_;
};

} // namespace larkvane
