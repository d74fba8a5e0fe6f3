#pragma once

// The LV2 UI interface as the UI module sees it: the descriptor, the host's features and the
// idle interface, declared here from the published layout (no UI header is used).

#include <lv2/core/lv2.h>

#include <cstddef>
#include <cstdint>

namespace larkvane::lv2ui {

using Controller = void*;
using Widget = void*;
using Handle = void*;
using WriteFunction = void (*)(Controller controller, uint32_t port, uint32_t bufferSize,
                               uint32_t portProtocol, const void* buffer);

struct Descriptor {
    const char* uri;
    Handle (*instantiate)(const Descriptor* descriptor, const char* pluginUri,
                          const char* bundlePath, WriteFunction write, Controller controller,
                          Widget* widget, const LV2_Feature* const* features);
    void (*cleanup)(Handle ui);
    void (*portEvent)(Handle ui, uint32_t port, uint32_t bufferSize, uint32_t format,
                      const void* buffer);
    const void* (*extensionData)(const char* uri);
};

// ui:resize: the host's, to be told the UI's size (0 = done).
struct Resize {
    void* handle;
    int (*uiResize)(void* handle, int width, int height);
};

// ui:touch: the start and end of a gesture on a port.
struct Touch {
    void* handle;
    void (*touch)(void* handle, uint32_t port, bool grabbed);
};

// ui:idleInterface: the UI's, called at the host's idle rate (non-zero = closed).
struct IdleInterface {
    int (*idle)(Handle ui);
};

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(Descriptor) == 40, "LV2UI_Descriptor size");
static_assert(offsetof(Descriptor, instantiate) == 8, "instantiate");
static_assert(offsetof(Descriptor, cleanup) == 16, "cleanup");
static_assert(offsetof(Descriptor, portEvent) == 24, "port_event");
static_assert(offsetof(Descriptor, extensionData) == 32, "extension_data");
static_assert(sizeof(Resize) == 16 && offsetof(Resize, uiResize) == 8, "LV2UI_Resize");
static_assert(sizeof(Touch) == 16 && offsetof(Touch, touch) == 8, "LV2UI_Touch");
#endif

constexpr const char* kX11UiClass = "http://lv2plug.in/ns/extensions/ui#X11UI";
constexpr const char* kParentFeature = "http://lv2plug.in/ns/extensions/ui#parent";
constexpr const char* kResizeFeature = "http://lv2plug.in/ns/extensions/ui#resize";
constexpr const char* kTouchFeature = "http://lv2plug.in/ns/extensions/ui#touch";
constexpr const char* kIdleInterface = "http://lv2plug.in/ns/extensions/ui#idleInterface";
constexpr const char* kInstanceAccess = "http://lv2plug.in/ns/ext/instance-access";

// Port event format 0 and write protocol 0: one float for a control port.
constexpr uint32_t kFloatProtocol = 0;

} // namespace larkvane::lv2ui
