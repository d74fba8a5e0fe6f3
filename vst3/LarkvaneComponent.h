#pragma once

#include "Vst3Component.h"
#include "Vst3Controller.h"
#include "Vst3Processor.h"
#include "core/PeakMeters.h"
#include "core/PluginCore.h"

#include <atomic>
#include <cstdint>

namespace larkvane {

// The plug-in as a VST 3 host sees it: one object that is component, audio processor and its
// own edit controller, all mapped onto one plug-in core. Parameter ids are the parameter
// indexes and a normalised value is the value a VST 2.4 host would set.
class LarkvaneComponent final : public vst3::IComponent,
                                public vst3::IAudioProcessor,
                                public vst3::IEditController,
                                public vst3::IProcessContextRequirements {
  public:
    LarkvaneComponent() noexcept;
    ~LarkvaneComponent();
    LarkvaneComponent(const LarkvaneComponent&) = delete;
    LarkvaneComponent& operator=(const LarkvaneComponent&) = delete;

    // FUnknown, for every base.
    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_API addRef() override;
    // The decrement acquires and releases, so what other threads did before dropping their
    // references is visible to the thread that deletes. After a result of 0 the object is gone.
    uint32_t VST3_API release() override;

    // IPluginBase, and the state, for the component and the controller alike.
    vst3::tresult VST3_API initialize(vst3::FUnknown* context) override;
    vst3::tresult VST3_API terminate() override;
    // Reads into room for one byte more than a chunk: a count of 41 instead of 40 shows that the
    // stream goes on, and the core is left as it was.
    vst3::tresult VST3_API setState(vst3::IBStream* state) override;
    vst3::tresult VST3_API getState(vst3::IBStream* state) override;

    // IComponent.
    vst3::tresult VST3_API getControllerClassId(vst3::TUID classId) override;
    vst3::tresult VST3_API setIoMode(int32_t mode) override;
    int32_t VST3_API getBusCount(int32_t type, int32_t direction) override;
    vst3::tresult VST3_API getBusInfo(int32_t type, int32_t direction, int32_t index,
                                      vst3::BusInfo& bus) override;
    vst3::tresult VST3_API getRoutingInfo(vst3::RoutingInfo& in, vst3::RoutingInfo& out) override;
    vst3::tresult VST3_API activateBus(int32_t type, int32_t direction, int32_t index,
                                       vst3::TBool state) override;
    vst3::tresult VST3_API setActive(vst3::TBool state) override;

    // IAudioProcessor.
    vst3::tresult VST3_API setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t inputCount,
                                              vst3::SpeakerArrangement* outputs,
                                              int32_t outputCount) override;
    vst3::tresult VST3_API getBusArrangement(int32_t direction, int32_t index,
                                             vst3::SpeakerArrangement& arrangement) override;
    vst3::tresult VST3_API canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t VST3_API getLatencySamples() override;
    // An unknown sample size is refused before the rate reaches the core, so a failed call leaves
    // the old rate in place.
    vst3::tresult VST3_API setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult VST3_API setProcessing(vst3::TBool state) override;
    // An unknown sample size with usable buffers gives kInvalidArgument, yet the block's parameter
    // changes have been applied by then.
    vst3::tresult VST3_API process(vst3::ProcessData& data) override;
    uint32_t VST3_API getTailSamples() override;

    // IProcessContextRequirements.
    uint32_t VST3_API getProcessContextRequirements() override;

    // IEditController.
    vst3::tresult VST3_API setComponentState(vst3::IBStream* state) override;
    int32_t VST3_API getParameterCount() override;
    vst3::tresult VST3_API getParameterInfo(int32_t index, vst3::ParameterInfo& info) override;
    vst3::tresult VST3_API getParamStringByValue(vst3::ParamID id, vst3::ParamValue value,
                                                 vst3::String128 text) override;
    // Writes `value` only on success. A text parsed as 1.5 gives 1.0 and one parsed as -0.2 gives
    // 0.0, while a NaN gives kResultFalse.
    vst3::tresult VST3_API getParamValueByString(vst3::ParamID id, vst3::TChar* text,
                                                 vst3::ParamValue& value) override;
    vst3::ParamValue VST3_API normalizedParamToPlain(vst3::ParamID id,
                                                     vst3::ParamValue value) override;
    vst3::ParamValue VST3_API plainParamToNormalized(vst3::ParamID id,
                                                     vst3::ParamValue plain) override;
    vst3::ParamValue VST3_API getParamNormalized(vst3::ParamID id) override;
    vst3::tresult VST3_API setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_API setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* VST3_API createView(vst3::FIDString name) override;

    // What the editor's view uses: the handler its gestures go to (null until a host sets one)
    // and the peaks process() records.
    vst3::IComponentHandler* componentHandler() const {
        return handler_.load(std::memory_order_acquire);
    }
    PeakMeters& meters() { return meters_; }

  private:
    std::atomic<uint32_t> references_;
    // The sample size setupProcessing agreed to: the only one process() touches.
    std::atomic<int32_t> sampleSize_;
    PluginCore core_;
    PeakMeters meters_;
    std::atomic<vst3::IComponentHandler*> handler_;
};

} // namespace larkvane
