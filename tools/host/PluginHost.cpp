/*
 * Loads a module, makes one stereo instance from it and feeds it audio between a start and a stop.
 * Requests go on to the PluginInstance, which raises a PluginError when the plug-in breaks a rule;
 * load() turns that into a message, while later calls let it reach the caller. process() does not
 * look at running_, so calling start() first is up to the caller.
 */
#include "PluginHost.h"

#include "tools/text/ParameterAssignment.h"

#include <cmath>

namespace larkvane::host {

std::unique_ptr<PluginHost> PluginHost::load(const std::string& modulePath, std::string& error,
                                             int instanceNumber) {
    try {
        return std::unique_ptr<PluginHost>(new PluginHost(modulePath, instanceNumber));
    } catch (const PluginError& e) {
        error = e.what();
        return nullptr;
    }
}

PluginHost::PluginHost(const std::string& modulePath, int instanceNumber)
    : module_(std::make_unique<Module>(modulePath, FailurePolicy::raise)) {
    // With instanceNumber 3 this runs for made = 1 and 2; each instance gets effOpen, then
    // effClose from its destructor at the end of the pass. With 1 or less nothing is made
    // beforehand.
    for (int made = 1; made < instanceNumber; ++made) {
        PluginInstance earlier(module_->entry(), answerVersionOnly, FailurePolicy::raise,
                               module_->path());
        earlier.dispatch(vst::effOpen);
    }
    instance_ = std::make_unique<PluginInstance>(module_->entry(), answerVersionOnly,
                                                 FailurePolicy::raise, module_->path());
    // Every buffer the tools hand over holds two channels.
    if (effect()->numInputs != 2 || effect()->numOutputs != 2) {
        // A throw here skips the destructor, yet instance_ and then module_ are still destroyed,
        // so effClose is sent.
        throw PluginError("plug-in '" + modulePath + "' is not a stereo effect (inputs " +
                          std::to_string(effect()->numInputs) + ", outputs " +
                          std::to_string(effect()->numOutputs) + ")");
    }
    dispatch(vst::effOpen);
}

PluginHost::~PluginHost() {
    stop();
    instance_.reset();
}

int PluginHost::findParameter(const std::string& name) const {
    return text::findParameterName(parameterNames(), name);
}

std::vector<std::string> PluginHost::parameterNames() const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(parameterCount()));
    for (int i = 0; i < parameterCount(); ++i) {
        names.push_back(parameterName(i));
    }
    return names;
}

// The double form of process() calls this pointer unchecked, so ask here first.
bool PluginHost::canDoubleReplacing() const {
    return (effect()->flags & vst::effFlagsCanDoubleReplacing) != 0 &&
           effect()->processDoubleReplacing != nullptr;
}

void PluginHost::start(float sampleRate, int32_t maxBlockFrames) {
    // A repeated start switches processing off first, so the rate and block size are set while the
    // plug-in is off.
    stop();
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(vst::effSetBlockSize, 0, maxBlockFrames);
    dispatch(vst::effMainsChanged, 0, 1);
    running_ = true;
}

void PluginHost::stop() {
    if (running_) {
        dispatch(vst::effMainsChanged, 0, 0);
        running_ = false;
    }
}

// The left channel is scanned in full before the right: with an infinite left sample at frame 10
// and a NaN right one at frame 0, the message says infinite, left channel.
template <typename Sample> void PluginHost::checkFinite(Sample** outputs, int32_t frames) const {
    for (int channel = 0; channel < 2; ++channel) {
        for (int32_t i = 0; i < frames; ++i) {
            if (!std::isfinite(outputs[channel][i])) {
                throw PluginError("plug-in '" + modulePath() + "' gave an output sample that is " +
                                  (std::isnan(outputs[channel][i]) ? "not a number" : "infinite") +
                                  " (" + (channel == 0 ? "left" : "right") + " channel)");
            }
        }
    }
}

void PluginHost::process(float** inputs, float** outputs, int32_t frames) {
    instance_->process(inputs, outputs, frames);
    checkFinite(outputs, frames);
}

void PluginHost::process(double** inputs, double** outputs, int32_t frames) {
    instance_->process(inputs, outputs, frames);
    checkFinite(outputs, frames);
}

} // namespace larkvane::host
