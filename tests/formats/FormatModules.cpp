#include "FormatModules.h"

#include "tools/host/Module.h"

#include <dlfcn.h>
#include <stdexcept>

namespace formattest {

namespace {

// Kept loaded for the whole run: descriptors point into them.
void* symbolOf(const char* path, const char* symbol, std::string& error) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = std::string("cannot load ") + path + ": " + (why != nullptr ? why : "?");
        return nullptr;
    }
    void* found = dlsym(library, symbol);
    if (found == nullptr) {
        error = std::string(path) + " has no " + symbol;
    }
    return found;
}

template <typename T> T need(T found, const std::string& error) {
    if (found == nullptr) {
        throw std::runtime_error(error);
    }
    return found;
}

const std::string& vstModulePath() {
    static const std::string path = LARKVANE_VST_MODULE;
    return path;
}

larkvane::host::Entry vstEntry() {
    static const larkvane::host::Module module(vstModulePath(),
                                               larkvane::host::FailurePolicy::raise);
    return module.vstPluginMain();
}

} // namespace

const char* formatName(Format format) {
    return format == Format::Lv2 ? "LV2" : "LADSPA";
}

const LV2_Descriptor* lv2Descriptor(uint32_t index, std::string& error) {
    static std::string loadError;
    static void* entry = symbolOf(LARKVANE_LV2_MODULE, "lv2_descriptor", loadError);
    error = loadError;
    return entry != nullptr ? reinterpret_cast<LV2_Descriptor_Function>(entry)(index) : nullptr;
}

const LADSPA_Descriptor* ladspaDescriptor(unsigned long index, std::string& error) {
    static std::string loadError;
    static void* entry = symbolOf(LARKVANE_LADSPA_MODULE, "ladspa_descriptor", loadError);
    error = loadError;
    return entry != nullptr ? reinterpret_cast<LADSPA_Descriptor_Function>(entry)(index) : nullptr;
}

VstInstance::VstInstance(float sampleRate)
    : PluginInstance(vstEntry(), larkvane::host::answerVersionOnly,
                     larkvane::host::FailurePolicy::raise, vstModulePath()) {
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(vst::effMainsChanged, 0, 1);
}

void VstInstance::process(const float* const* inputs, float* const* outputs, int32_t frames) const {
    PluginInstance::process(const_cast<float**>(inputs), const_cast<float**>(outputs), frames);
}

PortedInstance::PortedInstance(Format format, double sampleRate) : format_(format) {
    std::string error;
    if (format == Format::Lv2) {
        lv2_ = need(lv2Descriptor(0, error), error);
        const LV2_Feature* const noFeatures[] = {nullptr};
        handle_ = need(lv2_->instantiate(lv2_, sampleRate, "", noFeatures), "no LV2 instance");
        if (lv2_->activate != nullptr) {
            lv2_->activate(handle_);
        }
    } else {
        ladspa_ = need(ladspaDescriptor(0, error), error);
        handle_ = need(ladspa_->instantiate(ladspa_, static_cast<unsigned long>(sampleRate)),
                       "no LADSPA instance");
        if (ladspa_->activate != nullptr) {
            ladspa_->activate(handle_);
        }
    }
}

PortedInstance::~PortedInstance() {
    if (format_ == Format::Lv2) {
        if (lv2_->deactivate != nullptr) {
            lv2_->deactivate(handle_);
        }
        lv2_->cleanup(handle_);
    } else {
        if (ladspa_->deactivate != nullptr) {
            ladspa_->deactivate(handle_);
        }
        ladspa_->cleanup(handle_);
    }
}

void PortedInstance::connect(uint32_t port, void* data) {
    if (format_ == Format::Lv2) {
        lv2_->connect_port(handle_, port, data);
    } else {
        ladspa_->connect_port(handle_, port, static_cast<LADSPA_Data*>(data));
    }
}

void PortedInstance::run(uint32_t frames) {
    if (format_ == Format::Lv2) {
        lv2_->run(handle_, frames);
    } else {
        ladspa_->run(handle_, frames);
    }
}

} // namespace formattest
