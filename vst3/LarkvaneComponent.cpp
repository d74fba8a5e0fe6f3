#include "LarkvaneComponent.h"

#include "BlockAudio.h"
#include "LarkvaneView.h"
#include "QueuedChanges.h"
#include "WideText.h"
#include "core/DisplayText.h"
#include "core/ExactChunk.h"
#include "core/HostDouble.h"
#include "core/LatencyAndTail.h"
#include "core/ParameterChanges.h"
#include "core/ParameterTable.h"
#include "core/ParameterText.h"
#include "core/PortNames.h"
#include "core/SilentChannels.h"
#include "core/TypedText.h"
#include "core/ZeroFilledInstance.h"

#include <climits>
#include <cstring>
#include <new>

namespace larkvane {

namespace {

// larkvane::kOutput (the Output parameter) hides vst3::kOutput: the directions are written in
// full.
using namespace vst3;

bool isMainAudioBus(int32_t type, int32_t direction, int32_t index) {
    return type == kAudio && (direction == vst3::kInput || direction == vst3::kOutput) &&
           index == 0;
}

bool isSampleSize(int32_t size) {
    return size == kSample32 || size == kSample64;
}

// Runs a block of two channels each way and returns the silence flags of its output. Input
// peaks are taken before the block, as a host may process in place.
template <typename Sample>
uint64_t processBuses(PluginCore& core, PeakMeters& meters, ProcessData& data,
                      QueuedChanges& changes) {
    const Sample* const inputs[2] = {channelsOf<Sample>(data.inputs[0])[0],
                                     channelsOf<Sample>(data.inputs[0])[1]};
    Sample* const outputs[2] = {channelsOf<Sample>(data.outputs[0])[0],
                                channelsOf<Sample>(data.outputs[0])[1]};
    meters.record(inputs[0], inputs[1], nullptr, nullptr, data.numSamples);
    processWithChanges(core, inputs, outputs, data.numSamples, changes);
    meters.record(nullptr, nullptr, outputs[0], outputs[1], data.numSamples);
    return silentChannels(outputs, 2, data.numSamples);
}

tresult answer(bool done) {
    return done ? kResultTrue : kResultFalse;
}

} // namespace

LarkvaneComponent::LarkvaneComponent() noexcept
    : references_(1), sampleSize_(kSample32), core_(), meters_(), handler_(nullptr) {}

LarkvaneComponent::~LarkvaneComponent() {
    setComponentHandler(nullptr);
}

tresult LarkvaneComponent::queryInterface(const TUID iid, void** object) {
    if (object == nullptr) {
        return kInvalidArgument;
    }
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, kIPluginBaseIid) ||
        sameUid(iid, kIComponentIid)) {
        *object = static_cast<IComponent*>(this);
    } else if (sameUid(iid, kIAudioProcessorIid)) {
        *object = static_cast<IAudioProcessor*>(this);
    } else if (sameUid(iid, kIEditControllerIid)) {
        *object = static_cast<IEditController*>(this);
    } else if (sameUid(iid, kIProcessContextRequirementsIid)) {
        *object = static_cast<IProcessContextRequirements*>(this);
    } else {
        *object = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32_t LarkvaneComponent::addRef() {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t LarkvaneComponent::release() {
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        deleteZeroFilledInstance(this);
    }
    return left;
}

// A host may initialize and terminate the one object once as component and once as controller:
// there is nothing to set up, so any number of calls succeed.
tresult LarkvaneComponent::initialize(FUnknown*) {
    return kResultOk;
}

tresult LarkvaneComponent::terminate() {
    return kResultOk;
}

// The chunk of the VST 2.4 module, and nothing more. A read the stream refuses is its end, as
// some hosts' streams answer at their end; a count beyond the one asked for is a failure.
tresult LarkvaneComponent::setState(IBStream* state) {
    return answer(state != nullptr &&
                  restoreExactChunk(core_, [state](uint8_t* bytes, std::size_t wanted) -> int64_t {
                      int32_t moved = 0;
                      const tresult result =
                          state->read(bytes, static_cast<int32_t>(wanted), &moved);
                      return result == kResultOk ? moved : 0;
                  }));
}

tresult LarkvaneComponent::getState(IBStream* state) {
    return answer(state != nullptr &&
                  saveChunk(core_, [state](const uint8_t* bytes, std::size_t wanted) -> int64_t {
                      int32_t moved = 0;
                      const tresult result = state->write(const_cast<uint8_t*>(bytes),
                                                          static_cast<int32_t>(wanted), &moved);
                      return result == kResultOk ? moved : -1;
                  }));
}

// The component is its own controller: a host that asks for another class gets none.
tresult LarkvaneComponent::getControllerClassId(TUID classId) {
    if (classId != nullptr) {
        std::memset(classId, 0, sizeof(TUID));
    }
    return kResultFalse;
}

tresult LarkvaneComponent::setIoMode(int32_t) {
    return kResultOk;
}

int32_t LarkvaneComponent::getBusCount(int32_t type, int32_t direction) {
    return type == kAudio && (direction == vst3::kInput || direction == vst3::kOutput) ? 1 : 0;
}

tresult LarkvaneComponent::getBusInfo(int32_t type, int32_t direction, int32_t index,
                                      BusInfo& bus) {
    if (!isMainAudioBus(type, direction, index)) {
        return kInvalidArgument;
    }
    std::memset(&bus, 0, sizeof bus);
    bus.mediaType = kAudio;
    bus.direction = direction;
    bus.channelCount = 2;
    widenText(bus.name, busName(direction == vst3::kInput), 127);
    bus.busType = kMain;
    bus.flags = kDefaultActive;
    return kResultTrue;
}

tresult LarkvaneComponent::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return kNotImplemented;
}

tresult LarkvaneComponent::activateBus(int32_t type, int32_t direction, int32_t index, TBool) {
    return isMainAudioBus(type, direction, index) ? kResultTrue : kInvalidArgument;
}

tresult LarkvaneComponent::setActive(TBool) {
    return kResultOk;
}

// Stereo in, stereo out, or nothing: the host then keeps the stereo buses.
tresult LarkvaneComponent::setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount,
                                              SpeakerArrangement* outputs, int32_t outputCount) {
    return answer(inputs != nullptr && outputs != nullptr && inputCount == 1 && outputCount == 1 &&
                  inputs[0] == kStereo && outputs[0] == kStereo);
}

tresult LarkvaneComponent::getBusArrangement(int32_t direction, int32_t index,
                                             SpeakerArrangement& arrangement) {
    if (!isMainAudioBus(kAudio, direction, index)) {
        return kInvalidArgument;
    }
    arrangement = kStereo;
    return kResultTrue;
}

tresult LarkvaneComponent::canProcessSampleSize(int32_t symbolicSampleSize) {
    return answer(isSampleSize(symbolicSampleSize));
}

uint32_t LarkvaneComponent::getLatencySamples() {
    return kLatencyFrames;
}

tresult LarkvaneComponent::setupProcessing(ProcessSetup& setup) {
    if (!isSampleSize(setup.symbolicSampleSize)) {
        return kResultFalse;
    }
    core_.setSampleRate(floatFromHostDouble(setup.sampleRate));
    sampleSize_.store(setup.symbolicSampleSize, std::memory_order_relaxed);
    return kResultOk;
}

tresult LarkvaneComponent::setProcessing(TBool) {
    return kResultOk;
}

// The block is split at the points of the parameter changes it brings. Its changes apply
// whatever else it holds. Its samples are read and written only in the size set up: a block of
// another size may point at buffers of either, so it is left alone. A block with frames but
// without two channels each way gets silence where its output can be reached, like a block
// whose input is missing. The silence flags name exactly the output channels left all zeros.
tresult LarkvaneComponent::process(ProcessData& data) {
    QueuedChanges changes(data.inputParameterChanges, core_);
    AudioBusBuffers* const output = mainBus(data.outputs, data.numOutputs);
    uint64_t silent = 0;
    const bool wide = sampleSize_.load(std::memory_order_relaxed) == kSample64;
    const BlockAudio audio = blockAudio(data, wide ? kSample64 : kSample32);
    if (audio == BlockAudio::stereo) {
        silent = wide ? processBuses<double>(core_, meters_, data, changes)
                      : processBuses<float>(core_, meters_, data, changes);
    } else {
        changes.applyAt(INT32_MAX, core_);
        if (audio == BlockAudio::unusable) {
            silent =
                wide ? silenceReachableOutputs<double>(data) : silenceReachableOutputs<float>(data);
        }
    }
    if (output != nullptr) {
        output->silenceFlags = silent;
    }
    return audio == BlockAudio::otherSize || audio == BlockAudio::unusable ? kInvalidArgument
                                                                           : kResultOk;
}

uint32_t LarkvaneComponent::getTailSamples() {
    return kTailEnds ? 0 : kInfiniteTail;
}

uint32_t LarkvaneComponent::getProcessContextRequirements() {
    return 0;
}

// The controller's state is the component's: the same object holds it.
tresult LarkvaneComponent::setComponentState(IBStream* state) {
    return setState(state);
}

int32_t LarkvaneComponent::getParameterCount() {
    return kParameterCount;
}

tresult LarkvaneComponent::getParameterInfo(int32_t index, vst3::ParameterInfo& info) {
    const larkvane::ParameterInfo* parameter = findParameter(index);
    if (parameter == nullptr) {
        return kInvalidArgument;
    }
    std::memset(&info, 0, sizeof info);
    info.id = static_cast<ParamID>(index);
    widenText(info.title, parameter->name, 127);
    widenText(info.shortTitle, parameter->name, 127);
    widenText(info.units, parameter->unit, 127);
    info.stepCount = 0;
    info.defaultNormalizedValue = parameter->defaultValue;
    info.unitId = kRootUnitId;
    info.flags = kCanAutomate;
    return kResultOk;
}

tresult LarkvaneComponent::getParamStringByValue(ParamID id, ParamValue value, String128 text) {
    if (findParameterById(id) == nullptr || text == nullptr) {
        return kInvalidArgument;
    }
    char ascii[kDisplayTextChars + 1];
    writeDisplayText(floatFromHostDouble(value), ascii, kDisplayTextChars);
    widenText(text, ascii, kDisplayTextChars);
    return kResultOk;
}

// A text that is no number changes nothing.
tresult LarkvaneComponent::getParamValueByString(ParamID id, TChar* text, ParamValue& value) {
    constexpr std::size_t kLongestText = 127;
    char ascii[kLongestText + 1];
    const larkvane::ParameterInfo* parameter = findParameterById(id);
    if (parameter == nullptr || !narrowText(ascii, text, kLongestText)) {
        return kInvalidArgument;
    }
    float typed = 0.0f;
    if (!typedValue(*parameter, ascii, &typed)) {
        return kResultFalse;
    }
    value = hostDoubleFromFloat(typed);
    return kResultOk;
}

// Every parameter runs from 0 to 1, so plain and normalised values are one.
static_assert(everyRangeIsZeroToOne(), "a normalised value is the parameter's value");

ParamValue LarkvaneComponent::normalizedParamToPlain(ParamID id, ParamValue value) {
    return findParameterById(id) != nullptr ? value : 0.0;
}

ParamValue LarkvaneComponent::plainParamToNormalized(ParamID id, ParamValue plain) {
    return findParameterById(id) != nullptr ? plain : 0.0;
}

ParamValue LarkvaneComponent::getParamNormalized(ParamID id) {
    return findParameterById(id) != nullptr
               ? hostDoubleFromFloat(core_.getParameter(static_cast<int32_t>(id)))
               : 0.0;
}

// Stored as the float a VST 2.4 host would set, whatever it is.
tresult LarkvaneComponent::setParamNormalized(ParamID id, ParamValue value) {
    if (findParameterById(id) == nullptr) {
        return kInvalidArgument;
    }
    core_.setParameter(static_cast<int32_t>(id), floatFromHostDouble(value));
    return kResultOk;
}

// The editor's gestures go to the handler; it is held until another one (or none) is set.
tresult LarkvaneComponent::setComponentHandler(IComponentHandler* handler) {
    if (handler != nullptr) {
        handler->addRef();
    }
    if (IComponentHandler* old = handler_.exchange(handler, std::memory_order_acq_rel)) {
        old->release();
    }
    return kResultOk;
}

// A new view for each call, with one reference for the caller.
IPlugView* LarkvaneComponent::createView(FIDString name) {
    if (name == nullptr || std::strcmp(name, "editor") != 0) {
        return nullptr;
    }
    return new (std::nothrow) LarkvaneView(*this);
}

} // namespace larkvane
