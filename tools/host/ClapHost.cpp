/*
 * Loads a CLAP module and runs its first plug-in as a small stereo host. ClapModule opens the
 * library, initialises the entry and fetches the factory; ClapInstance creates a plug-in from that
 * factory, starts it and takes it down in reverse order. The module must outlive its instances,
 * because its destructor de-initialises the entry. Parameter changes travel as events in a
 * ClapEventList, either along with a block of audio or through a flush. The code after each call
 * to fail relies on that call not returning.
 */
#include "ClapHost.h"

#include <cstring>

namespace larkvane::host {

namespace {

// The ctx pointer is the vector inside the ClapEventList that made this list.
uint32_t eventCount(const clap::InputEvents* list) {
    return static_cast<uint32_t>(
        static_cast<const std::vector<clap::EventParamValue>*>(list->ctx)->size());
}

const clap::EventHeader* eventAt(const clap::InputEvents* list, uint32_t index) {
    const auto& events = *static_cast<const std::vector<clap::EventParamValue>*>(list->ctx);
    // The plug-in gets a pointer into the vector, which holds until the next add may move the
    // events.
    return index < events.size() ? &events[index].header : nullptr;
}

const void* noExtension(const clap::Host*, const char*) {
    return nullptr;
}
void ignoreRequest(const clap::Host*) {}

// Offers the plug-in no extensions and lets its requests for a restart, processing or a callback
// pass without effect.
const clap::Host kSilentHost = {
    clap::kVersion, nullptr,     "Larkvane test host", "Moorwright",  "",
    "1.0.0",        noExtension, ignoreRequest,        ignoreRequest, ignoreRequest};

// The result points into `buffers` and at the event list, so the caller owns both and keeps them
// alive until the plug-in has processed the block.
template <typename Sample>
clap::Process stereoProcess(clap::AudioBuffer (&buffers)[2], const Sample* const* inputs,
                            Sample* const* outputs, uint32_t frames, const ClapEventList& events);

template <>
clap::Process stereoProcess(clap::AudioBuffer (&buffers)[2], const float* const* inputs,
                            float* const* outputs, uint32_t frames, const ClapEventList& events) {
    // Filling the 32-bit pointers and leaving the 64-bit ones null tells the plug-in which sample
    // width to use. The casts are needed because CLAP has one buffer type, without const, for
    // inputs and outputs.
    buffers[0] = {const_cast<float**>(inputs), nullptr, 2, 0, 0};
    buffers[1] = {const_cast<float**>(outputs), nullptr, 2, 0, 0};
    // A steady time of -1 means that the host keeps no such count, and a null transport that it
    // runs freely.
    return {-1, frames, nullptr, &buffers[0], &buffers[1], 1, 1, events.list(), nullptr};
}

template <>
clap::Process stereoProcess(clap::AudioBuffer (&buffers)[2], const double* const* inputs,
                            double* const* outputs, uint32_t frames, const ClapEventList& events) {
    buffers[0] = {nullptr, const_cast<double**>(inputs), 2, 0, 0};
    buffers[1] = {nullptr, const_cast<double**>(outputs), 2, 0, 0};
    return {-1, frames, nullptr, &buffers[0], &buffers[1], 1, 1, events.list(), nullptr};
}

} // namespace

ClapModule::ClapModule(const std::string& path, FailurePolicy policy)
    : path_(path), library_(path) {
    if (!library_.isOpen()) {
        fail(policy, "cannot load plug-in '" + path + "': " + library_.error());
    }
    entry_ = static_cast<const clap::PluginEntry*>(library_.symbol("clap_entry"));
    // The tests run left to right, so init is called only on an entry that exists and has a
    // version of at least 1.
    if (entry_ == nullptr || entry_->version.major < 1 || entry_->init == nullptr ||
        !entry_->init(path.c_str())) {
        fail(policy, "'" + path + "' is not a CLAP plug-in that initialises");
    }
    factory_ = static_cast<const clap::PluginFactory*>(entry_->getFactory(clap::kPluginFactoryId));
    if (factory_ == nullptr) {
        // The entry is initialised by now, and the destructor does not run for an object whose
        // constructor fails, so the balancing call is made here.
        entry_->deinit();
        fail(policy, "'" + path + "' has no plug-in factory");
    }
}

ClapModule::~ClapModule() {
    entry_->deinit();
}

// The list holds the address of this object's own vector; a memberwise copy would go on reading
// the original's events.
ClapEventList::ClapEventList() : events_(), list_{&events_, eventCount, eventAt} {}

void ClapEventList::add(uint32_t time, clap::Id id, double value) {
    clap::EventParamValue event{};
    // The time is a frame offset within the block. CLAP wants events in time order and nothing
    // here sorts them, so callers add them in that order.
    event.header = {sizeof(clap::EventParamValue), time, clap::kCoreEventSpace,
                    clap::kEventParamValue, 0};
    event.paramId = id;
    // In CLAP, -1 in these four fields matches any note, port, channel and key, so the change
    // applies to the parameter as a whole.
    event.noteId = -1;
    event.portIndex = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    events_.push_back(event);
}

const clap::Host* silentClapHost() {
    return &kSilentHost;
}

ClapInstance::ClapInstance(const ClapModule& module, double sampleRate, FailurePolicy policy,
                           uint32_t maxFrames, const clap::Host* host)
    : policy_(policy) {
    const clap::PluginFactory& factory = module.factory();
    const clap::PluginDescriptor* descriptor =
        factory.getPluginCount(&factory) > 0 ? factory.getPluginDescriptor(&factory, 0) : nullptr;
    if (descriptor == nullptr) {
        fail(policy, "'" + module.path() + "' describes no plug-in");
    }
    plugin_ =
        factory.createPlugin(&factory, host != nullptr ? host : silentClapHost(), descriptor->id);
    if (plugin_ == nullptr || !plugin_->init(plugin_)) {
        if (plugin_ != nullptr) {
            // CLAP requires a plug-in whose init failed to be destroyed all the same.
            plugin_->destroy(plugin_);
        }
        fail(policy, "'" + module.path() + "' makes no instance");
    }
    params_ = static_cast<const clap::PluginParams*>(plugin_->getExtension(plugin_, "clap.params"));
    state_ = static_cast<const clap::PluginState*>(plugin_->getExtension(plugin_, "clap.state"));
    // Both extensions are required, as the methods below use params_ without a check. Activation
    // promises blocks of 1 to maxFrames frames, so process must not be given longer ones.
    if (params_ == nullptr || state_ == nullptr ||
        !plugin_->activate(plugin_, sampleRate, 1, maxFrames) ||
        !plugin_->startProcessing(plugin_)) {
        plugin_->destroy(plugin_);
        fail(policy, "'" + module.path() + "' does not start");
    }
}

ClapInstance::~ClapInstance() {
    plugin_->stopProcessing(plugin_);
    plugin_->deactivate(plugin_);
    plugin_->destroy(plugin_);
}

int32_t ClapInstance::process(const float* const* inputs, float* const* outputs, uint32_t frames,
                              const ClapEventList& events) const {
    clap::AudioBuffer buffers[2];
    return process(stereoProcess(buffers, inputs, outputs, frames, events));
}

int32_t ClapInstance::process(const double* const* inputs, double* const* outputs, uint32_t frames,
                              const ClapEventList& events) const {
    clap::AudioBuffer buffers[2];
    return process(stereoProcess(buffers, inputs, outputs, frames, events));
}

int32_t ClapInstance::process(const clap::Process& process) const {
    return plugin_->process(plugin_, &process);
}

void ClapInstance::setParameter(clap::Id id, double value) const {
    ClapEventList events;
    events.add(0, id, value);
    // A flush delivers the change without processing audio; CLAP forbids it to run at the same
    // time as process.
    params_->flush(plugin_, events.list(), nullptr);
}

double ClapInstance::parameter(clap::Id id) const {
    double value = 0.0;
    if (!params_->getValue(plugin_, id, &value)) {
        fail(policy_, "no value for parameter " + std::to_string(id));
    }
    return value;
}

std::string ClapInstance::valueText(clap::Id id, double value) const {
    // The buffer is four times the size the plug-in is told, so text that runs moderately past the
    // limit still lands inside it and is then caught by the missing terminator within the first
    // kNameSize bytes.
    char text[clap::kNameSize * 4] = {};
    if (!params_->valueToText(plugin_, id, value, text, clap::kNameSize)) {
        fail(policy_, "no text for parameter " + std::to_string(id));
    }
    if (std::memchr(text, '\0', clap::kNameSize) == nullptr) {
        fail(policy_, "the text for parameter " + std::to_string(id) + " runs past its buffer");
    }
    return text;
}

} // namespace larkvane::host
