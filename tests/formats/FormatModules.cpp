/*
 * Ties the host library's loaders to the module paths set by the build, so that tests name a
 * format and no file. The descriptor functions pass straight through, while the two instance
 * classes open a module and switch it on.
 */
#include "FormatModules.h"

#include "tools/host/Module.h"

namespace formattest {

namespace {

const std::string& vstModulePath() {
    static const std::string path = LARKVANE_VST_MODULE;
    return path;
}

larkvane::host::Entry vstEntry() {
    // A local static keeps the module loaded after this returns, so the entry stays callable; if
    // loading throws, the next call tries again.
    static const larkvane::host::Module module(vstModulePath(),
                                               larkvane::host::FailurePolicy::raise);
    return module.vstPluginMain();
}

} // namespace

const LV2_Descriptor* lv2Descriptor(uint32_t index, std::string& error) {
    return larkvane::host::lv2Descriptor(LARKVANE_LV2_MODULE, index, error);
}

const LADSPA_Descriptor* ladspaDescriptor(unsigned long index, std::string& error) {
    return larkvane::host::ladspaDescriptor(LARKVANE_LADSPA_MODULE, index, error);
}

VstInstance::VstInstance(float sampleRate)
    : PluginInstance(vstEntry(), larkvane::host::answerVersionOnly,
                     larkvane::host::FailurePolicy::raise, vstModulePath()) {
    // The rate must be in place before the plug-in is switched on.
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(vst::effMainsChanged, 0, 1);
}

void VstInstance::process(const float* const* inputs, float* const* outputs, int32_t frames) const {
    PluginInstance::process(const_cast<float**>(inputs), const_cast<float**>(outputs), frames);
}

PortedInstance::PortedInstance(Format format, double sampleRate)
    : larkvane::host::PortedInstance(
          format, format == Format::Lv2 ? LARKVANE_LV2_MODULE : LARKVANE_LADSPA_MODULE, sampleRate,
          larkvane::host::Activation::activated) {}

} // namespace formattest
