#pragma once

#include "ClapAbi.h"
#include "GestureQueue.h"
#include "core/PeakMeters.h"
#include "core/PluginCore.h"
#include "editor/EditorHost.h"
#include "editor/window/EditorSlot.h"

namespace larkvane {

// The editor of one instance as a CLAP host shows it: clap.gui embedded in the host's window
// (x11 on Linux, win32 on Windows), driven on Linux by the host's timer and the X connection's
// descriptor, both registered in set_parent and let go in destroy. Its edits set the instance's
// value at once and reach the host as gesture and value events in the next process or flush,
// for which it asks with params.request_flush.
class ClapEditor final : private editor::EditorHost {
  public:
    ClapEditor(PluginCore& core, const clap::Host* host) noexcept;
    ~ClapEditor() override;
    ClapEditor(const ClapEditor&) = delete;
    ClapEditor& operator=(const ClapEditor&) = delete;

    PeakMeters& meters() { return meters_; }

    // clap.gui, on the host's main thread.
    static bool isApiSupported(const char* api, bool isFloating);
    static const char* preferredApi();
    bool create(const char* api, bool isFloating);
    void destroy();
    bool setScale(double scale);
    bool getSize(uint32_t* width, uint32_t* height) const;
    bool adjustSize(uint32_t* width, uint32_t* height) const;
    bool setSize(uint32_t width, uint32_t height);
    bool setParent(const clap::Window* window);
    bool show() const;

    // The host's timer and descriptor calls.
    void onTimer(clap::Id timer);
    void onFd(int fd);

    // Where the host takes events: the queued gestures, in order, as long as it takes them.
    void deliver(const clap::OutputEvents* out) noexcept;

  private:
    float parameterValue(int index) const override;
    void beginEdit(int index) override;
    void performEdit(int index, float value) override;
    void endEdit(int index) override;
    bool requestSize(int width, int height) override;

    void queue(uint16_t type, int index, double value);
    void stopDriving();
    int minimumWidth() const;
    int minimumHeight() const;

    PluginCore& core_;
    const clap::Host* host_;
    const clap::HostGui* hostGui_ = nullptr;
    const clap::HostTimerSupport* hostTimers_ = nullptr;
    const clap::HostPosixFdSupport* hostFds_ = nullptr;
    const clap::HostParams* hostParams_ = nullptr;
    bool created_ = false;
    bool timerRegistered_ = false;
    clap::Id timer_ = clap::kInvalidId;
    int fd_ = -1;
    double scale_ = 0.0;         // the host's; 0 until it gives one
    int width_ = 0, height_ = 0; // a size the host set before the window opened
    PeakMeters meters_;
    GestureQueue gestures_;
    // Last: the editor goes before what it uses.
    editor::EditorSlot editor_;
};

} // namespace larkvane
