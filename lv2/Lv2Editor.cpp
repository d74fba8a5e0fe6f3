/*
 * Connects the editor window to an LV2 host. readFeatures picks out what the host offers, the
 * constructor keeps it, and open needs the parent window from it. Values live in values_:
 * portEvent stores what the host reports, performEdit stores and sends what the user changes, and
 * parameterValue gives them back to the editor.
 */
#include "Lv2Editor.h"

#include "core/PortedPlugin.h"

#include <cstring>

namespace larkvane::lv2ui {

namespace {

bool isControlPort(uint32_t port) {
    return port >= kPortFirstControl && port < kPortCount;
}

} // namespace

Lv2Editor::HostFeatures Lv2Editor::readFeatures(const LV2_Feature* const* features) {
    HostFeatures found;
    // The list ends with a null entry; a null list counts as empty. Only pointers are kept, so the
    // host's resize and touch data must outlive the editor.
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        const LV2_Feature& feature = **f;
        if (feature.URI == nullptr) {
            continue;
        }
        if (std::strcmp(feature.URI, kParentFeature) == 0) {
            found.parent = reinterpret_cast<uintptr_t>(feature.data);
        } else if (std::strcmp(feature.URI, kResizeFeature) == 0) {
            found.resize = static_cast<const Resize*>(feature.data);
        } else if (std::strcmp(feature.URI, kTouchFeature) == 0) {
            found.touch = static_cast<const Touch*>(feature.data);
        } else if (std::strcmp(feature.URI, kInstanceAccess) == 0 && feature.data != nullptr) {
            // The cast holds only because instance-access hands over the plug-in's own LV2 handle,
            // which is a PortedPlugin.
            found.meters = &static_cast<PortedPlugin*>(feature.data)->meters();
        }
    }
    return found;
}

Lv2Editor::Lv2Editor(WriteFunction write, Controller controller, const HostFeatures& features)
    : write_(write), controller_(controller), features_(features) {
    // Until the host reports the ports, the defaults.
    for (int i = 0; i < kParameterCount; ++i) {
        values_[i] = kParameterTable[i].defaultValue;
    }
}

bool Lv2Editor::open() {
    if (features_.parent == 0 || !slot_.open(*this, features_.meters, features_.parent)) {
        return false;
    }
    int width = 0, height = 0;
    slot_.size(width, height);
    // The answer is ignored: a host that cannot resize still gets an open editor.
    requestSize(width, height);
    return true;
}

void Lv2Editor::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
    // The port is checked before kPortFirstControl is subtracted, as a lower one would wrap around
    // to a huge index.
    if (!isControlPort(port) || format != kFloatProtocol || bufferSize != sizeof(float) ||
        buffer == nullptr) {
        return;
    }
    // Stored without calling write_, so a host's echo does not go round again. The copy makes no
    // demand on the buffer's alignment.
    std::memcpy(&values_[port - kPortFirstControl], buffer, sizeof(float));
}

float Lv2Editor::parameterValue(int index) const {
    return isValidParameterIndex(index) ? values_[index] : 0.0f;
}

void Lv2Editor::beginEdit(int index) {
    touch(index, true);
}

void Lv2Editor::performEdit(int index, float value) {
    if (!isValidParameterIndex(index) || write_ == nullptr) {
        return;
    }
    // Stored before the write, so a host that calls portEvent from within write_ has the last
    // word.
    values_[index] = value;
    write_(controller_, kPortFirstControl + static_cast<uint32_t>(index), sizeof value,
           kFloatProtocol, &value);
}

void Lv2Editor::endEdit(int index) {
    touch(index, false);
}

bool Lv2Editor::requestSize(int width, int height) {
    // LV2's resize call answers 0 for success.
    return features_.resize != nullptr && features_.resize->uiResize != nullptr &&
           features_.resize->uiResize(features_.resize->handle, width, height) == 0;
}

void Lv2Editor::touch(int index, bool grabbed) {
    if (isValidParameterIndex(index) && features_.touch != nullptr &&
        features_.touch->touch != nullptr) {
        features_.touch->touch(features_.touch->handle,
                               kPortFirstControl + static_cast<uint32_t>(index), grabbed);
    }
}

} // namespace larkvane::lv2ui
