/*
 * Adapts the VST 2.4, VST3 and CLAP host objects to the common FormatInstance calls. VST 2.4
 * applies a parameter value at once, while VST3 and CLAP gather values in pending_ and deliver
 * them with the next block, then empty the list. Callers count parameters by index, so VST3 and
 * CLAP first translate an index to the plug-in's own ID through idOf. Refusals and errors from the
 * plug-in go to fail with the instance's policy.
 */
#include "FormatInstances.h"

#include <cmath>

namespace larkvane::host {

namespace {

// Removes const without copying, because the host calls below take non-const channel pointers; the
// plug-in sees the caller's own buffers.
template <typename Sample> Sample** writable(const Sample* const* channels) {
    return const_cast<Sample**>(channels);
}

} // namespace

Vst2FormatInstance::Vst2FormatInstance(const Module& module, const InstanceSetup& setup,
                                       FailurePolicy policy)
    : FormatInstance(policy), instance_(module.entry(), answerVersionOnly, policy, module.path()) {
    // Rate and block size go in while the plug-in is still switched off, so it can prepare for
    // them when effMainsChanged turns it on. The rate travels in the float argument, the block
    // size in the integer one.
    instance_.dispatch(vst::effOpen);
    instance_.dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(setup.sampleRate));
    instance_.dispatch(vst::effSetBlockSize, 0, setup.maxBlockFrames);
    instance_.dispatch(vst::effMainsChanged, 0, 1);
}

Vst2FormatInstance::~Vst2FormatInstance() {
    // Runs before the member instance_ is destroyed, so the plug-in is switched off while it still
    // exists.
    instance_.dispatch(vst::effMainsChanged, 0, 0);
}

void Vst2FormatInstance::setParameter(int index, float value) {
    instance_.setParameter(index, value);
}

bool Vst2FormatInstance::takes(SampleSize size) const {
    const vst::AEffect* effect = instance_.effect();
    // Both the flag and the function are needed: a plug-in may set the flag and leave the pointer
    // null, and calling that would crash.
    return size == SampleSize::float32 || ((effect->flags & vst::effFlagsCanDoubleReplacing) != 0 &&
                                           effect->processDoubleReplacing != nullptr);
}

void Vst2FormatInstance::process(const float* const* inputs, float* const* outputs,
                                 uint32_t frames) {
    instance_.process(writable(inputs), const_cast<float**>(outputs), static_cast<int32_t>(frames));
}

void Vst2FormatInstance::process(const double* const* inputs, double* const* outputs,
                                 uint32_t frames) {
    if (!takes(SampleSize::float64)) {
        // Ends in fail, so the call below is reached only when the plug-in takes doubles.
        FormatInstance::process(inputs, outputs, frames);
    }
    instance_.process(writable(inputs), const_cast<double**>(outputs),
                      static_cast<int32_t>(frames));
}

std::string Vst2FormatInstance::valueText(int index, float value) {
    // The display request carries no value, so the parameter is really changed and keeps this
    // value afterwards.
    instance_.setParameter(index, value);
    return instance_.parameterDisplay(index);
}

Vst3FormatInstance::Vst3FormatInstance(const std::string& library, const InstanceSetup& setup,
                                       FailurePolicy policy)
    : FormatInstance(policy), instance_(library), sampleSize_(setup.sampleSize) {
    instance_.start(setup.sampleRate,
                    setup.sampleSize == SampleSize::float32 ? vst3::kSample32 : vst3::kSample64,
                    setup.maxBlockFrames);
}

int Vst3FormatInstance::parameterCount() const {
    return instance_.controller()->getParameterCount();
}

// VST3 parameter IDs are chosen by the plug-in and need not match the index, so each change and
// text request looks the ID up here.
vst3::ParamID Vst3FormatInstance::idOf(int index) const {
    vst3::ParameterInfo info{};
    if (instance_.controller()->getParameterInfo(index, info) != vst3::kResultOk) {
        fail(policy(), "no parameter " + std::to_string(index));
    }
    return info.id;
}

void Vst3FormatInstance::setParameter(int index, float value) {
    int32_t queueIndex = 0;
    int32_t pointIndex = 0;
    // idOf fails first for an unknown index, so nothing is queued for it.
    vst3::IParamValueQueue* queue = pending_.addParameterData(idOf(index), queueIndex);
    if (queue == nullptr || queue->addPoint(0, value, pointIndex) != vst3::kResultOk) {
        fail(policy(), "no room for a change of parameter " + std::to_string(index));
    }
}

std::string Vst3FormatInstance::valueText(int index, float value) {
    vst3::String128 text = {};
    if (instance_.controller()->getParamStringByValue(idOf(index), value, text) !=
        vst3::kResultOk) {
        fail(policy(), "no text for parameter " + std::to_string(index));
    }
    return asciiOf(text);
}

template <typename Sample>
void Vst3FormatInstance::processBlock(const Sample* const* inputs, Sample* const* outputs,
                                      uint32_t frames, vst3::IParameterChanges& changes) {
    // The size is checked before any channel is touched, because the plug-in was started for one
    // sample size and would misread buffers of the other.
    if (!takes(sizeof(Sample) == sizeof(float) ? SampleSize::float32 : SampleSize::float64)) {
        fail(policy(), "the VST3 instance was set up for the other sample size");
    }
    // Exactly two channels are read from each array, so both must hold at least two pointers.
    StereoBus<Sample> in(writable(inputs)[0], writable(inputs)[1]);
    StereoBus<Sample> out(outputs[0], outputs[1]);
    vst3::ProcessData data = processData(&in, &out, static_cast<int32_t>(frames), &changes);
    if (instance_.processor()->process(data) != vst3::kResultOk) {
        fail(policy(), "the VST3 instance refused a block of " + std::to_string(frames));
    }
}

// Leaves pending_ alone: values set through setParameter still wait for the next block sent
// without a list of changes.
void Vst3FormatInstance::process(const float* const* inputs, float* const* outputs, uint32_t frames,
                                 vst3::IParameterChanges& changes) {
    processBlock(inputs, outputs, frames, changes);
}

void Vst3FormatInstance::process(const float* const* inputs, float* const* outputs,
                                 uint32_t frames) {
    processBlock(inputs, outputs, frames, pending_);
    // Cleared only after the block went through; if processBlock throws, the changes stay for the
    // next one.
    pending_.clear();
}

void Vst3FormatInstance::process(const double* const* inputs, double* const* outputs,
                                 uint32_t frames) {
    processBlock(inputs, outputs, frames, pending_);
    pending_.clear();
}

ClapFormatInstance::ClapFormatInstance(const ClapModule& module, const InstanceSetup& setup,
                                       FailurePolicy policy)
    : FormatInstance(policy),
      instance_(module, setup.sampleRate, policy, static_cast<uint32_t>(setup.maxBlockFrames)) {
    // Room for one event per parameter, so a change to every parameter between two blocks fits
    // without growing the list.
    pending_.reserve(static_cast<std::size_t>(parameterCount()));
}

int ClapFormatInstance::parameterCount() const {
    return static_cast<int>(instance_.params().count(instance_.plugin()));
}

clap::Id ClapFormatInstance::idOf(int index) const {
    clap::ParamInfo info{};
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (index < 0 ||
        !instance_.params().getInfo(instance_.plugin(), static_cast<uint32_t>(index), &info)) {
        fail(policy(), "no parameter " + std::to_string(index));
    }
    return info.id;
}

void ClapFormatInstance::setParameter(int index, float value) {
    pending_.add(0, idOf(index), value);
}

std::string ClapFormatInstance::valueText(int index, float value) {
    // The value is passed along with the request, so unlike VST 2.4 no setParameter call is needed
    // first.
    return instance_.valueText(idOf(index), value);
}

template <typename Sample>
void ClapFormatInstance::processBlock(const Sample* const* inputs, Sample* const* outputs,
                                      uint32_t frames) {
    const int32_t status = instance_.process(inputs, outputs, frames, pending_);
    // Emptied before the status is looked at, so events of a failed block are not sent again with
    // the next.
    pending_.clear();
    if (status == clap::kProcessError) {
        fail(policy(),
             "the CLAP instance answered a block of " + std::to_string(frames) + " with an error");
    }
}

void ClapFormatInstance::process(const float* const* inputs, float* const* outputs,
                                 uint32_t frames) {
    processBlock(inputs, outputs, frames);
}

void ClapFormatInstance::process(const double* const* inputs, double* const* outputs,
                                 uint32_t frames) {
    processBlock(inputs, outputs, frames);
}

} // namespace larkvane::host
