// The ten parameters: ids are their indices, plain values run from 0 to 1 as in every format,
// and the texts are the core's both ways.

#include "ClapPlugin.h"
#include "Extensions.h"
#include "core/DisplayText.h"
#include "core/HostDouble.h"
#include "core/HostText.h"
#include "core/ParameterTable.h"
#include "core/TypedText.h"

#include <cstring>

namespace larkvane {

namespace {

uint32_t parameterCount(const clap::Plugin*) {
    return kParameterCount;
}

bool parameterInfo(const clap::Plugin*, uint32_t index, clap::ParamInfo* info) {
    // Ids equal indices, so the lookup by id also serves as the range check for the table access
    // below.
    if (findParameterById(index) == nullptr || info == nullptr) {
        return false;
    }
    const ParameterInfo& row = kParameterTable[index];
    // Any field not set below reads as zero instead of what the host's memory held before.
    std::memset(info, 0, sizeof *info);
    info->id = index;
    info->flags = clap::kParamIsAutomatable;
    // The limit excludes the terminator, which copyHostText adds itself, hence one less than the
    // array size.
    copyHostText(info->name, row.name, clap::kNameSize - 1);
    info->minValue = row.minimum;
    info->maxValue = row.maximum;
    info->defaultValue = row.defaultValue;
    return true;
}

// The stored float is widened exactly, so a parameter set to 0.1 reads back as about 0.1000000015.
bool parameterValue(const clap::Plugin* plugin, clap::Id id, double* value) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    if (instance == nullptr || findParameterById(id) == nullptr || value == nullptr) {
        return false;
    }
    *value = hostDoubleFromFloat(instance->core().getParameter(static_cast<int32_t>(id)));
    return true;
}

bool valueToText(const clap::Plugin*, clap::Id id, double value, char* display, uint32_t capacity) {
    // A capacity of 0 has to be refused here, because capacity - 1 would wrap to 4294967295 and
    // lift the limit on the copy.
    if (findParameterById(id) == nullptr || display == nullptr || capacity == 0) {
        return false;
    }
    // The host's capacity counts the terminator and this limit does not: a capacity of 1 yields an
    // empty text and still succeeds.
    writeDisplayText(floatFromHostDouble(value), display, capacity - 1);
    return true;
}

bool textToValue(const clap::Plugin*, clap::Id id, const char* display, double* value) {
    const ParameterInfo* parameter = findParameterById(id);
    float typed = 0.0f;
    // Parsing goes into a local, so the host's value is written only once the text has been
    // accepted.
    if (parameter == nullptr || value == nullptr || !typedValue(*parameter, display, &typed)) {
        return false;
    }
    *value = hostDoubleFromFloat(typed);
    return true;
}

void flushEvents(const clap::Plugin* plugin, const clap::InputEvents* in,
                 const clap::OutputEvents* out) {
    if (ClapPlugin* instance = ClapPlugin::of(plugin)) {
        instance->flush(in, out);
    }
}

constexpr clap::PluginParams kParams = {parameterCount, parameterInfo, parameterValue,
                                        valueToText,    textToValue,   flushEvents};

} // namespace

const clap::PluginParams* paramsExtension() noexcept {
    return &kParams;
}

} // namespace larkvane
