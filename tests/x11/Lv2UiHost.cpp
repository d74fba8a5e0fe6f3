/*
 * Plays the LV2 host for one plug-in and its UI. The constructor loads both modules and creates a
 * plug-in instance that outlasts any number of UI openings. What the UI calls back is appended to
 * one list, in order, until takeCalls empties it. Check loaded() before open, since open uses the
 * UI descriptor without testing it, and send port events just while a UI is open.
 */
#include "Lv2UiHost.h"

#include <cstring>

namespace larkvane::test {

namespace {
constexpr double kRate = 48000.0;
}

Lv2UiHost::Lv2UiHost(const std::string& pluginModule, const std::string& uiModule)
    : plugin_(pluginModule), ui_(uiModule) {
    using PluginEntry = const LV2_Descriptor* (*)(uint32_t);
    using UiEntry = const lv2ui::Descriptor* (*)(uint32_t);
    if (plugin_.isOpen()) {
        // A missing module, symbol or descriptor leaves a null pointer behind, which loaded()
        // reports instead of the constructor failing.
        const auto entry = reinterpret_cast<PluginEntry>(plugin_.symbol("lv2_descriptor"));
        pluginDescriptor_ = entry != nullptr ? entry(0) : nullptr;
    }
    if (ui_.isOpen()) {
        const auto entry = reinterpret_cast<UiEntry>(ui_.symbol("lv2ui_descriptor"));
        uiDescriptor_ = entry != nullptr ? entry(0) : nullptr;
    }
    if (pluginDescriptor_ != nullptr) {
        instance_ = pluginDescriptor_->instantiate(pluginDescriptor_, kRate, "", nullptr);
    }
    // The UI hands this pointer back with each call, so the host must stay at one address while a
    // UI is open.
    resize_ = {this, resize};
    touch_ = {this, touch};
}

Lv2UiHost::~Lv2UiHost() {
    // The UI may hold the plug-in instance through the instance access feature, so it is cleaned
    // up before the instance.
    close();
    if (instance_ != nullptr) {
        pluginDescriptor_->cleanup(instance_);
    }
}

bool Lv2UiHost::loaded() const {
    return instance_ != nullptr && uiDescriptor_ != nullptr;
}

bool Lv2UiHost::open(uintptr_t parent, const Offer& offer, const char* pluginUri) {
    close();
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the window id in the feature, as X11 hosts do
    LV2_Feature parentFeature = {lv2ui::kParentFeature, reinterpret_cast<void*>(parent)};
    // The feature structs and their array live until open returns, whereas resize_ and touch_ are
    // members because the UI may call them later.
    LV2_Feature resizeFeature = {lv2ui::kResizeFeature, &resize_};
    LV2_Feature touchFeature = {lv2ui::kTouchFeature, &touch_};
    LV2_Feature instanceFeature = {lv2ui::kInstanceAccess, instance_};
    LV2_Feature idleFeature = {lv2ui::kIdleInterface, nullptr};
    std::vector<const LV2_Feature*> features;
    features.reserve(6);
    if (offer.parent) {
        features.push_back(&parentFeature);
    }
    if (offer.resize) {
        features.push_back(&resizeFeature);
    }
    if (offer.touch) {
        features.push_back(&touchFeature);
    }
    if (offer.instance) {
        features.push_back(&instanceFeature);
    }
    if (offer.idle) {
        features.push_back(&idleFeature);
    }
    // LV2 feature arrays end with a null pointer; with the five features that makes the six
    // reserved places.
    features.push_back(nullptr);
    lv2ui::Widget widget = nullptr;
    // Passing this as the controller lets the static write find its host. Calls made during
    // instantiation are recorded as well.
    handle_ = uiDescriptor_->instantiate(uiDescriptor_, pluginUri, "", write, this, &widget,
                                         features.data());
    if (handle_ == nullptr) {
        return false;
    }
    widget_ = reinterpret_cast<uintptr_t>(widget);
    idle_ = static_cast<const lv2ui::IdleInterface*>(
        uiDescriptor_->extensionData(lv2ui::kIdleInterface));
    return true;
}

void Lv2UiHost::close() {
    if (handle_ != nullptr) {
        uiDescriptor_->cleanup(handle_);
        handle_ = nullptr;
        widget_ = 0;
    }
}

int Lv2UiHost::idle() {
    // After close, idle_ keeps its old value, so the handle is what shows whether a UI is open.
    return handle_ != nullptr && idle_ != nullptr ? idle_->idle(handle_) : 1;
}

void Lv2UiHost::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    uiDescriptor_->portEvent(handle_, port, size, format, buffer);
}

std::vector<Lv2UiHost::Call> Lv2UiHost::takeCalls() {
    std::vector<Call> taken;
    taken.swap(calls_);
    return taken;
}

void Lv2UiHost::write(lv2ui::Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer) {
    Call call{Call::Kind::Write, port};
    // The value is copied just for a plain float write. Other writes are still recorded, so a test
    // sees that they happened.
    if (size == sizeof(float) && protocol == lv2ui::kFloatProtocol) {
        std::memcpy(&call.value, buffer, sizeof(float));
    }
    static_cast<Lv2UiHost*>(controller)->calls_.push_back(call);
}

int Lv2UiHost::resize(void* handle, int width, int height) {
    Call call{Call::Kind::Resize};
    call.width = width;
    call.height = height;
    static_cast<Lv2UiHost*>(handle)->calls_.push_back(call);
    // Zero tells the UI that the resize was accepted.
    return 0;
}

void Lv2UiHost::touch(void* handle, uint32_t port, bool grabbed) {
    static_cast<Lv2UiHost*>(handle)->calls_.push_back(
        {grabbed ? Call::Kind::TouchOn : Call::Kind::TouchOff, port});
}

} // namespace larkvane::test
