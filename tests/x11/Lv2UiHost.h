#pragma once

#include "lv2/Lv2UiAbi.h"
#include "tools/host/SharedLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::test {

// The features a host offers an LV2 UI.
struct Lv2UiOffer {
    bool parent = true, resize = true, touch = true, instance = true, idle = true;
};

// The LV2 bundle's two modules as an LV2 host with an X11 UI holds them: the plug-in instance,
// and the UI made with the features a test chooses, everything it asks of the host logged.
class Lv2UiHost {
  public:
    struct Call {
        enum class Kind { Write, TouchOn, TouchOff, Resize } kind;
        uint32_t port = 0;
        float value = 0.0f;
        int width = 0, height = 0;
    };
    using Offer = Lv2UiOffer;

    Lv2UiHost(const std::string& pluginModule, const std::string& uiModule);
    ~Lv2UiHost();
    Lv2UiHost(const Lv2UiHost&) = delete;
    Lv2UiHost& operator=(const Lv2UiHost&) = delete;

    // The UI in `parent` with the features offered; false when the UI refused.
    bool open(uintptr_t parent, const Offer& offer = Offer(),
              const char* pluginUri = "urn:moorwright:larkvane");
    void close();
    // The UI's idle; what it answered (0 = carry on).
    int idle();
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    uintptr_t widget() const { return widget_; }
    std::vector<Call> takeCalls();

    bool loaded() const;

  private:
    static void write(lv2ui::Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer);
    static int resize(void* handle, int width, int height);
    static void touch(void* handle, uint32_t port, bool grabbed);

    host::SharedLibrary plugin_;
    host::SharedLibrary ui_;
    const LV2_Descriptor* pluginDescriptor_ = nullptr;
    const lv2ui::Descriptor* uiDescriptor_ = nullptr;
    LV2_Handle instance_ = nullptr;
    lv2ui::Handle handle_ = nullptr;
    const lv2ui::IdleInterface* idle_ = nullptr;
    uintptr_t widget_ = 0;
    std::vector<Call> calls_;
    lv2ui::Resize resize_{};
    lv2ui::Touch touch_{};
};

} // namespace larkvane::test
