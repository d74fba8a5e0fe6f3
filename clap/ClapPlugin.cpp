/*
 * Puts one amplifier instance behind the C function table a host calls. The free functions recover
 * the instance from pluginData and forward to its methods, answering false, null or an error when
 * there is none. activate sets the sample rate and opens the gate active_, without which
 * startProcessing and process refuse. process and flush both apply the host's parameter events to
 * core_ and then let the editor deliver its queued gestures, so edits reach the host with or
 * without audio.
 */
#include "ClapPlugin.h"

#include "Extensions.h"
#include "ParameterEvents.h"
#include "StereoBuffers.h"
#include "core/HostDouble.h"
#include "core/LatencyAndTail.h"
#include "core/ParameterChanges.h"
#include "core/SilentChannels.h"
#include "core/ZeroFilledInstance.h"

namespace larkvane {

namespace {

bool pluginInit(const clap::Plugin* plugin) {
    // Nothing to ask the host: some answer null to every extension.
    return ClapPlugin::of(plugin) != nullptr;
}

// The table the host holds lies inside the instance, so the plugin pointer is dead after this
// call.
void pluginDestroy(const clap::Plugin* plugin) {
    if (ClapPlugin* instance = ClapPlugin::of(plugin)) {
        deleteZeroFilledInstance(instance);
    }
}

// The frame limits are left unused: process takes each block's length as it comes.
bool pluginActivate(const clap::Plugin* plugin, double sampleRate, uint32_t, uint32_t) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    return instance != nullptr && instance->activate(sampleRate);
}

void pluginDeactivate(const clap::Plugin* plugin) {
    if (ClapPlugin* instance = ClapPlugin::of(plugin)) {
        instance->deactivate();
    }
}

bool pluginStartProcessing(const clap::Plugin* plugin) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    return instance != nullptr && instance->startProcessing();
}

// Nothing to undo, as startProcessing only reports active_ and changes no state.
void pluginStopProcessing(const clap::Plugin*) {}

void pluginReset(const clap::Plugin* plugin) {
    if (ClapPlugin* instance = ClapPlugin::of(plugin)) {
        instance->reset();
    }
}

int32_t pluginProcess(const clap::Plugin* plugin, const clap::Process* process) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    return instance != nullptr ? instance->process(process) : clap::kProcessError;
}

const void* pluginGetExtension(const clap::Plugin* plugin, const char* id) {
    return ClapPlugin::of(plugin) != nullptr ? findExtension(id) : nullptr;
}

void pluginOnMainThread(const clap::Plugin*) {}

} // namespace

// editor_ keeps a reference to core_, and the table keeps the address of this object, so an
// instance must stay where it was built.
ClapPlugin::ClapPlugin(const clap::PluginDescriptor* descriptor, const clap::Host* host) noexcept
    : plugin_(), core_(), active_(false), editor_(core_, host) {
    plugin_.desc = descriptor;
    plugin_.pluginData = this;
    plugin_.init = pluginInit;
    plugin_.destroy = pluginDestroy;
    plugin_.activate = pluginActivate;
    plugin_.deactivate = pluginDeactivate;
    plugin_.startProcessing = pluginStartProcessing;
    plugin_.stopProcessing = pluginStopProcessing;
    plugin_.reset = pluginReset;
    plugin_.process = pluginProcess;
    plugin_.getExtension = pluginGetExtension;
    plugin_.onMainThread = pluginOnMainThread;
}

// The cast relies on pluginData having been set by the constructor; a table made elsewhere must
// not be passed in.
ClapPlugin* ClapPlugin::of(const clap::Plugin* plugin) noexcept {
    return plugin != nullptr ? static_cast<ClapPlugin*>(plugin->pluginData) : nullptr;
}

// A second activate without deactivate fails and leaves the running sample rate as it is.
bool ClapPlugin::activate(double sampleRate) noexcept {
    if (active_) {
        return false;
    }
    core_.setSampleRate(floatFromHostDouble(sampleRate));
    active_ = true;
    return true;
}

// Only closes the gate: parameter values in core_ stay for the next activate.
void ClapPlugin::deactivate() noexcept {
    active_ = false;
}

bool ClapPlugin::startProcessing() noexcept {
    return active_;
}

void ClapPlugin::reset() noexcept {
    core_.restartEngine();
}

int32_t ClapPlugin::process(const clap::Process* process) noexcept {
    if (process == nullptr || !active_) {
        return clap::kProcessError;
    }
    ParameterEvents changes(process->inEvents);
    // Frame counts are signed from here on, so a larger count is cut: 3000000000 becomes
    // 2147483647.
    const int32_t frames =
        process->framesCount < INT32_MAX ? static_cast<int32_t>(process->framesCount) : INT32_MAX;
    const StereoBuffers buffers = stereoBuffers(*process);
    if (!buffers.usable) {
        // The settings still follow the host; the engine does not move.
        changes.applyAt(INT32_MAX, core_);
        editor_.deliver(process->outEvents);
        // A block of no frames needs no buffers, so a host may send one just to move parameter
        // events; with frames to fill, missing buffers are an error.
        return frames == 0 ? clap::kProcessContinue : clap::kProcessError;
    }
    PeakMeters& meters = editor_.meters();
    // Input peaks before the block, output peaks after: a host may process in place.
    if (buffers.is64) {
        meters.record(buffers.inputs64[0], buffers.inputs64[1], nullptr, nullptr, frames);
        processWithChanges(core_, buffers.inputs64, buffers.outputs64, frames, changes);
        meters.record(nullptr, nullptr, buffers.outputs64[0], buffers.outputs64[1], frames);
        // Taken from the finished output, one bit for each of the two channels, so the host can
        // see which of them are silent in this block.
        process->audioOutputs[0].constantMask = silentChannels(buffers.outputs64, 2, frames);
    } else {
        meters.record(buffers.inputs32[0], buffers.inputs32[1], nullptr, nullptr, frames);
        processWithChanges(core_, buffers.inputs32, buffers.outputs32, frames, changes);
        meters.record(nullptr, nullptr, buffers.outputs32[0], buffers.outputs32[1], frames);
        process->audioOutputs[0].constantMask = silentChannels(buffers.outputs32, 2, frames);
    }
    editor_.deliver(process->outEvents);
    // Never quiet enough to sleep: the tail does not end.
    return kTailEnds ? clap::kProcessContinueIfNotQuiet : clap::kProcessContinue;
}

// Does not ask for active_, so settings can change while the plug-in is inactive. With no block to
// place events in, INT32_MAX stands for a frame past any block's end.
void ClapPlugin::flush(const clap::InputEvents* events, const clap::OutputEvents* out) noexcept {
    ParameterEvents changes(events);
    changes.applyAt(INT32_MAX, core_);
    editor_.deliver(out);
}

// The host owns the result and ends it through the table's destroy, which frees it with the
// counterpart of the allocation used here. Null when no instance could be made.
const clap::Plugin* createClapPlugin(const clap::PluginDescriptor* descriptor,
                                     const clap::Host* host) noexcept {
    ClapPlugin* instance = newZeroFilledInstance<ClapPlugin>(descriptor, host);
    return instance != nullptr ? instance->plugin() : nullptr;
}

} // namespace larkvane
