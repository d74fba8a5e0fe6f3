#pragma once

// The VST3 module as a host loads it: the bundle's library opened through SharedLibrary, entered
// through ModuleEntry and GetPluginFactory, and the instance reached through its interfaces only.
// The host's side of the interface (streams, parameter changes) is here too: the changes sit in
// fixed storage and a stream can be given room ahead, so the host allocates nothing while the
// plug-in runs.

#include "vst3/Vst3Component.h"
#include "vst3/Vst3Controller.h"
#include "vst3/Vst3Factory.h"
#include "vst3/Vst3Processor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::host {

// The factory of the module at `path`, loaded once per process and per path; throws with the
// cause when the module cannot be loaded or entered.
vst3::IPluginFactory* vst3Factory(const std::string& path);

// One instance as a host makes it: createInstance(IComponent), initialize, and the processor
// and controller interfaces queried from it. Released at the end.
class Vst3Instance {
  public:
    explicit Vst3Instance(const std::string& modulePath);
    ~Vst3Instance();
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    vst3::IComponent* component() const { return component_; }
    vst3::IAudioProcessor* processor() const { return processor_; }
    vst3::IEditController* controller() const { return controller_; }

    // setupProcessing with this rate and sample size, then setActive and setProcessing.
    void start(double sampleRate, int32_t sampleSize, int32_t maxBlock = 8192) const;

  private:
    vst3::IComponent* component_ = nullptr;
    vst3::IAudioProcessor* processor_ = nullptr;
    vst3::IEditController* controller_ = nullptr;
};

// A host's stream over a byte vector that moves at most `step` bytes per call; it can refuse
// every call from the n-th on.
class HostStream final : public vst3::IBStream {
  public:
    explicit HostStream(std::vector<uint8_t> bytes = {}, int32_t step = 1 << 30);

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_API addRef() override { return 1; }
    uint32_t VST3_API release() override { return 1; }
    vst3::tresult VST3_API read(void* buffer, int32_t bytes, int32_t* bytesRead) override;
    vst3::tresult VST3_API write(void* buffer, int32_t bytes, int32_t* bytesWritten) override;
    vst3::tresult VST3_API seek(int64_t position, int32_t mode, int64_t* result) override;
    vst3::tresult VST3_API tell(int64_t* position) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Room for this many bytes, so that writes up to it allocate nothing.
    void reserve(std::size_t size) { bytes_.reserve(size); }
    void failFromCall(int32_t call) { failFrom_ = call; }
    // A read or write asked for a negative size or gave a null buffer.
    bool misused() const { return misused_; }

  private:
    bool refuses();

    std::vector<uint8_t> bytes_;
    int32_t step_;
    std::size_t position_ = 0;
    int32_t calls_ = 0;
    int32_t failFrom_ = -1;
    bool misused_ = false;
};

// One point of a parameter change, as a host queues it.
struct ChangePoint {
    vst3::ParamID id;
    int32_t offset;
    double value;
};

// The changes of one block: one queue per id in the order the ids first appear, each holding its
// points in the order given. Room for at most kMaxQueues queues and kMaxPoints points each.
// clang-tidy 14 takes the implicit copy's array index for a name of ours.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
class HostParameterChanges final : public vst3::IParameterChanges {
  public:
    static constexpr int32_t kMaxQueues = 48;
    static constexpr int32_t kMaxPoints = 64;

    explicit HostParameterChanges(const std::vector<ChangePoint>& points = {});
    // Empty again, for the next block; allocates nothing.
    void clear();

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_API addRef() override { return 1; }
    uint32_t VST3_API release() override { return 1; }
    int32_t VST3_API getParameterCount() override { return count_; }
    vst3::IParamValueQueue* VST3_API getParameterData(int32_t index) override;
    vst3::IParamValueQueue* VST3_API addParameterData(const vst3::ParamID& id,
                                                      int32_t& index) override;

  private:
    class Queue final : public vst3::IParamValueQueue {
      public:
        vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** object) override;
        uint32_t VST3_API addRef() override { return 1; }
        uint32_t VST3_API release() override { return 1; }
        vst3::ParamID VST3_API getParameterId() override { return id; }
        int32_t VST3_API getPointCount() override { return count; }
        vst3::tresult VST3_API getPoint(int32_t index, int32_t& sampleOffset,
                                        vst3::ParamValue& value) override;
        vst3::tresult VST3_API addPoint(int32_t sampleOffset, vst3::ParamValue value,
                                        int32_t& index) override;

        vst3::ParamID id = 0;
        int32_t count = 0;
        int32_t offsets[kMaxPoints] = {};
        double values[kMaxPoints] = {};
    };

    Queue queues_[kMaxQueues];
    int32_t count_ = 0;
};

// One bus of two channels of one sample type.
template <typename Sample> struct StereoBus {
    Sample* channels[2];
    vst3::AudioBusBuffers bus;

    StereoBus(Sample* left, Sample* right) : channels{left, right}, bus() {
        bus.numChannels = 2;
        bus.silenceFlags = 0;
        setBuffers(bus, channels);
    }
    static void setBuffers(vst3::AudioBusBuffers& b, float** c) { b.channelBuffers32 = c; }
    static void setBuffers(vst3::AudioBusBuffers& b, double** c) { b.channelBuffers64 = c; }
};

// A block of `frames` with one bus each way (either may be null), and the changes.
template <typename Sample>
vst3::ProcessData processData(StereoBus<Sample>* in, StereoBus<Sample>* out, int32_t frames,
                              vst3::IParameterChanges* changes) {
    vst3::ProcessData data{};
    data.processMode = vst3::kRealtime;
    data.symbolicSampleSize = sizeof(Sample) == sizeof(float) ? vst3::kSample32 : vst3::kSample64;
    data.numSamples = frames;
    data.numInputs = in != nullptr ? 1 : 0;
    data.numOutputs = out != nullptr ? 1 : 0;
    data.inputs = in != nullptr ? &in->bus : nullptr;
    data.outputs = out != nullptr ? &out->bus : nullptr;
    data.inputParameterChanges = changes;
    return data;
}

// A UTF-16 text as plain ASCII, up to its terminator or the 128th character.
std::string asciiOf(const vst3::TChar* text);
std::u16string utf16Of(const std::string& text);

} // namespace larkvane::host
