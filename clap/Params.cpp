// The ten parameters: ids are their indices, plain values run from 0 to 1 as in every format,
// and the texts are the core's both ways.

#include "ClapPlugin.h"
#include "Extensions.h"
#include "core/HostText.h"
#include "core/ParameterTable.h"
#include "core/ParameterText.h"
#include "core/StoredValue.h"
#include "dsp/FloatingPointMode.h"

#include <cmath>
#include <cstring>

namespace larkvane {

namespace {

uint32_t parameterCount(const clap::Plugin*) {
    return kParameterCount;
}

bool parameterInfo(const clap::Plugin*, uint32_t index, clap::ParamInfo* info) {
    if (findParameterById(index) == nullptr || info == nullptr) {
        return false;
    }
    const ParameterInfo& row = kParameterTable[index];
    std::memset(info, 0, sizeof *info);
    info->id = index;
    info->flags = clap::kParamIsAutomatable;
    copyHostText(info->name, row.name, clap::kNameSize - 1);
    info->minValue = 0.0;
    info->maxValue = 1.0;
    info->defaultValue = row.defaultValue;
    return true;
}

bool parameterValue(const clap::Plugin* plugin, clap::Id id, double* value) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    if (instance == nullptr || findParameterById(id) == nullptr || value == nullptr) {
        return false;
    }
    *value = instance->core().getParameter(static_cast<int32_t>(id));
    return true;
}

bool valueToText(const clap::Plugin*, clap::Id id, double value, char* display, uint32_t capacity) {
    if (findParameterById(id) == nullptr || display == nullptr || capacity == 0) {
        return false;
    }
    // The host's interface thread may treat subnormals as zero; the text must still show the
    // value's sign.
    const StandardFloatingPointMode mode;
    char text[kDisplayTextChars + 1] = {};
    formatParameterValue(storedValue(value), text, kDisplayTextChars);
    copyHostText(display, text, capacity - 1);
    return true;
}

// What a user types becomes a value in range: a host sends such values back as events, and
// none of them may be a NaN.
bool textToValue(const clap::Plugin*, clap::Id id, const char* display, double* value) {
    float parsed = 0.0f;
    if (findParameterById(id) == nullptr || value == nullptr ||
        !parseParameterValue(display, &parsed) || std::isnan(parsed)) {
        return false;
    }
    *value = parsed < 0.0f ? 0.0 : (parsed > 1.0f ? 1.0 : parsed);
    return true;
}

void flushEvents(const clap::Plugin* plugin, const clap::InputEvents* in,
                 const clap::OutputEvents*) {
    if (ClapPlugin* instance = ClapPlugin::of(plugin)) {
        instance->flush(in);
    }
}

constexpr clap::PluginParams kParams = {parameterCount, parameterInfo, parameterValue,
                                        valueToText,    textToValue,   flushEvents};

} // namespace

const clap::PluginParams* paramsExtension() noexcept {
    return &kParams;
}

} // namespace larkvane
