// The LV2 UI module's one export: the X11 UI descriptor over Lv2Editor. A module of its own, so
// the plug-in's module never carries the editor and hosts that show no UI never load it.

#include "Lv2Editor.h"
#include "core/PluginIdentity.h"

#include <cstring>
#include <new>

namespace larkvane::lv2ui {

namespace {

// Non-zero once the editor closed itself (it failed): the host stops calling.
int idle(Handle ui) noexcept {
    auto* editor = static_cast<Lv2Editor*>(ui);
    editor->idle();
    return editor->window() != 0 ? 0 : 1;
}

const IdleInterface kIdle = {idle};

Handle instantiate(const Descriptor*, const char* pluginUri, const char*, WriteFunction write,
                   Controller controller, Widget* widget,
                   const LV2_Feature* const* features) noexcept {
    if (pluginUri == nullptr || std::strcmp(pluginUri, kLv2Uri) != 0 || widget == nullptr) {
        return nullptr;
    }
    auto* ui = new (std::nothrow) Lv2Editor(write, controller, Lv2Editor::readFeatures(features));
    if (ui == nullptr) {
        return nullptr;
    }
    if (!ui->open()) {
        delete ui;
        return nullptr;
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): an X11 window id in the widget, as X11UI wants
    *widget = reinterpret_cast<Widget>(ui->window());
    return ui;
}

void cleanup(Handle ui) noexcept {
    delete static_cast<Lv2Editor*>(ui);
}

void portEvent(Handle ui, uint32_t port, uint32_t bufferSize, uint32_t format,
               const void* buffer) noexcept {
    static_cast<Lv2Editor*>(ui)->portEvent(port, bufferSize, format, buffer);
}

const void* extensionData(const char* uri) noexcept {
    return uri != nullptr && std::strcmp(uri, kIdleInterface) == 0 ? &kIdle : nullptr;
}

const Descriptor kDescriptor = {kLv2UiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace

} // namespace larkvane::lv2ui

extern "C" __attribute__((visibility("default"))) const larkvane::lv2ui::Descriptor*
lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &larkvane::lv2ui::kDescriptor : nullptr;
}
