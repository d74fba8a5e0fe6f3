#pragma once

// Each format's FormatInstance, with that format's own host object in reach for what the formats
// do not share: the VST 2.4 requests, the VST3 interfaces, the CLAP extensions.

#include "ClapHost.h"
#include "FormatInstance.h"
#include "PluginInstance.h"
#include "Vst3Host.h"

#include <cstdint>
#include <string>

namespace larkvane::host {

// Sample rate and block size set, switched on; switched off again before it closes.
class Vst2FormatInstance final : public FormatInstance {
  public:
    Vst2FormatInstance(const Module& module, const InstanceSetup& setup, FailurePolicy policy);
    ~Vst2FormatInstance() override;

    PluginInstance& native() { return instance_; }

    PluginFormat format() const override { return PluginFormat::vst2; }
    int parameterCount() const override { return instance_.parameterCount(); }
    void setParameter(int index, float value) override;
    bool takes(SampleSize size) const override;
    void process(const float* const* inputs, float* const* outputs, uint32_t frames) override;
    void process(const double* const* inputs, double* const* outputs, uint32_t frames) override;
    std::string valueText(int index, float value) override;

  private:
    PluginInstance instance_;
};

// Set up for the one sample size given and processing. Values set between blocks reach the
// plug-in as changes at offset 0 of the next block, as hosts send them.
class Vst3FormatInstance final : public FormatInstance {
  public:
    Vst3FormatInstance(const std::string& library, const InstanceSetup& setup,
                       FailurePolicy policy);

    Vst3Instance& native() { return instance_; }
    // A block with the caller's changes in place of those set since the last block.
    void process(const float* const* inputs, float* const* outputs, uint32_t frames,
                 vst3::IParameterChanges& changes);

    PluginFormat format() const override { return PluginFormat::vst3; }
    int parameterCount() const override;
    void setParameter(int index, float value) override;
    bool takes(SampleSize size) const override { return size == sampleSize_; }
    void process(const float* const* inputs, float* const* outputs, uint32_t frames) override;
    void process(const double* const* inputs, double* const* outputs, uint32_t frames) override;
    std::string valueText(int index, float value) override;

  private:
    vst3::ParamID idOf(int index) const;
    template <typename Sample>
    void processBlock(const Sample* const* inputs, Sample* const* outputs, uint32_t frames,
                      vst3::IParameterChanges& changes);

    Vst3Instance instance_;
    SampleSize sampleSize_;
    HostParameterChanges pending_;
};

// Values set between blocks reach the plug-in as events at frame 0 of the next block.
class ClapFormatInstance final : public FormatInstance {
  public:
    ClapFormatInstance(const ClapModule& module, const InstanceSetup& setup, FailurePolicy policy);

    ClapInstance& native() { return instance_; }

    PluginFormat format() const override { return PluginFormat::clap; }
    int parameterCount() const override;
    void setParameter(int index, float value) override;
    bool takes(SampleSize) const override { return true; }
    void process(const float* const* inputs, float* const* outputs, uint32_t frames) override;
    void process(const double* const* inputs, double* const* outputs, uint32_t frames) override;
    std::string valueText(int index, float value) override;

  private:
    clap::Id idOf(int index) const;
    template <typename Sample>
    void processBlock(const Sample* const* inputs, Sample* const* outputs, uint32_t frames);

    ClapInstance instance_;
    ClapEventList pending_;
};

} // namespace larkvane::host
