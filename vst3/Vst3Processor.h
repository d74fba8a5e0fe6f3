/*
 * The binary contract for the audio path. A host agrees on speaker arrangements and sample size,
 * passes a ProcessSetup to setupProcessing, and then calls process once per block. ProcessData
 * carries that block: buffers per bus, plus parameter changes as one queue of timed points per
 * parameter. Structs are read by both sides of the module boundary, so the layout checks guard
 * against a silent mismatch.
 */
#pragma once

// Audio processing: set-up, the block a host hands over, and the parameter changes in it.

#include "Vst3Base.h"

namespace vst3 {

constexpr int32_t kRealtime = 0;
constexpr int32_t kPrefetch = 1;
constexpr int32_t kOffline = 2;
constexpr int32_t kSample32 = 0;
constexpr int32_t kSample64 = 1;
constexpr uint32_t kNoTail = 0;
// The tail a plug-in answers when its output never ends.
constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;

constexpr SpeakerArrangement kSpeakerL = 1;
constexpr SpeakerArrangement kSpeakerR = 2;
// One bit per speaker, so 1 | 2 = 3 and the number of set bits is the channel count.
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};
// Three 4-byte fields end at 12, and 4 bytes of padding bring the double to 16.
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16, "setup");

struct AudioBusBuffers {
    int32_t numChannels;
    // One bit per channel, lowest bit first: in a stereo bus, 3 marks both channels silent and 2
    // just the second.
    uint64_t silenceFlags;
    // Both members share the same pointer storage and nothing here records which applies. Choose
    // by symbolicSampleSize in ProcessData; the wrong one reads samples at the wrong width.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, channelBuffers32) == 16,
              "bus buffers layout");

class IParamValueQueue : public FUnknown {
  public:
    virtual ParamID VST3_API getParameterId() = 0;
    virtual int32_t VST3_API getPointCount() = 0;
    // The offset counts samples from the start of the current block, not from the start of the
    // stream.
    virtual tresult VST3_API getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult VST3_API addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;

  protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
  public:
    virtual int32_t VST3_API getParameterCount() = 0;
    virtual IParamValueQueue* VST3_API getParameterData(int32_t index) = 0;
    // Returns the queue to add points to and reports its position through index.
    virtual IParamValueQueue* VST3_API addParameterData(const ParamID& id, int32_t& index) = 0;

  protected:
    ~IParameterChanges() = default;
};

// Neither is read: events and the transport mean nothing to an effect without them.
class IEventList;
struct ProcessContext;

struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    // Varies from block to block, up to the maxSamplesPerBlock given in ProcessSetup.
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
// Five 4-byte fields end at 20 and are padded to 24; seven 8-byte pointers then reach 80. The
// check thus holds for 64-bit builds.
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, processContext) == 72,
              "process data layout");

class IAudioProcessor : public FUnknown {
  public:
    virtual tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount,
                                                SpeakerArrangement* outputs,
                                                int32_t outputCount) = 0;
    virtual tresult VST3_API getBusArrangement(int32_t direction, int32_t index,
                                               SpeakerArrangement& arrangement) = 0;
    // Answers with a result code, not a TBool: success is zero, so testing it as a truth value
    // inverts the meaning.
    virtual tresult VST3_API canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t VST3_API getLatencySamples() = 0;
    virtual tresult VST3_API setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult VST3_API setProcessing(TBool state) = 0;
    virtual tresult VST3_API process(ProcessData& data) = 0;
    virtual uint32_t VST3_API getTailSamples() = 0;

  protected:
    ~IAudioProcessor() = default;
};

class IProcessContextRequirements : public FUnknown {
  public:
    virtual uint32_t VST3_API getProcessContextRequirements() = 0;

  protected:
    ~IProcessContextRequirements() = default;
};

constexpr Uid kIAudioProcessorIid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr Uid kIProcessContextRequirementsIid =
    makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
constexpr Uid kIParameterChangesIid = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr Uid kIParamValueQueueIid = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

} // namespace vst3
