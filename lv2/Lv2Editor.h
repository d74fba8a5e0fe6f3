#pragma once

#include "Lv2UiAbi.h"
#include "core/ParameterTable.h"
#include "editor/EditorHost.h"
#include "editor/window/EditorSlot.h"

#include <array>
#include <cstdint>

namespace larkvane {
class PeakMeters;
}

namespace larkvane::lv2ui {

// The LV2 UI instance: the editor in the host's window, its values as the host last reported
// them (port_event), and its changes written to the control ports, bracketed by ui:touch where
// the host offers it. A reported value is never taken for a user's change: hosts echo every
// value written back through port_event.
class Lv2Editor final : public editor::EditorHost {
  public:
    struct HostFeatures {
        uintptr_t parent = 0;
        const Resize* resize = nullptr;
        const Touch* touch = nullptr;
        PeakMeters* meters = nullptr; // the plug-in's, through instance-access
    };
    static HostFeatures readFeatures(const LV2_Feature* const* features);

    Lv2Editor(WriteFunction write, Controller controller, const HostFeatures& features);

    // Opens the window; false when none could be made.
    bool open();
    uintptr_t window() const { return slot_.nativeWindow(); }
    void idle() { slot_.idle(); }
    // What the host reports of a port; anything but a float for a control port is ignored.
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);

    float parameterValue(int index) const override;
    void beginEdit(int index) override;
    void performEdit(int index, float value) override;
    void endEdit(int index) override;
    bool requestSize(int width, int height) override;

  private:
    void touch(int index, bool grabbed);

    WriteFunction write_;
    Controller controller_;
    HostFeatures features_;
    std::array<float, kParameterCount> values_{};
    // Last: the editor goes before what it uses.
    editor::EditorSlot slot_;
};

} // namespace larkvane::lv2ui
