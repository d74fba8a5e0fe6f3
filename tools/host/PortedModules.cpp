/*
 * Loads LV2 and LADSPA modules and drives an instance through the function table in its
 * descriptor. A path is opened at first use and found again in a map after that; the named entry
 * point then yields the descriptor. PortedInstance takes plug-in 0, instantiates it and activates
 * it on request. Its connect, run and destructor choose the table by format_, as only that
 * format's descriptor is set.
 */
#include "PortedModules.h"

#include "SharedLibrary.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace larkvane::host {

namespace {

void* exportedEntry(const std::string& path, const char* name, std::string& error) {
    static std::mutex lock;
    // Never closed: descriptors and instances may be in use until the process ends.
    static auto* opened = new std::map<std::string, std::unique_ptr<SharedLibrary>>;
    const std::lock_guard<std::mutex> guard(lock);
    // Indexing inserts a null pointer for a new path, which the test below fills. A library that
    // failed to open stays in the map too, so later calls repeat its error without trying again.
    std::unique_ptr<SharedLibrary>& library = (*opened)[path];
    if (library == nullptr) {
        library = std::make_unique<SharedLibrary>(path);
    }
    if (!library->isOpen()) {
        error = "cannot load " + path + ": " + library->error();
        return nullptr;
    }
    void* entry = library->symbol(name);
    // Cleared on success, so a null descriptor with an empty error means the entry exists but
    // offers no plug-in at that index.
    error = entry != nullptr ? "" : path + " has no " + name;
    return entry;
}

template <typename T> T need(T found, const std::string& error) {
    if (found == nullptr) {
        throw std::runtime_error(error);
    }
    return found;
}

} // namespace

const char* formatName(PortFormat format) {
    return format == PortFormat::Lv2 ? "LV2" : "LADSPA";
}

const LV2_Descriptor* lv2Descriptor(const std::string& path, uint32_t index, std::string& error) {
    void* entry = exportedEntry(path, "lv2_descriptor", error);
    return entry != nullptr ? reinterpret_cast<LV2_Descriptor_Function>(entry)(index) : nullptr;
}

const LADSPA_Descriptor* ladspaDescriptor(const std::string& path, unsigned long index,
                                          std::string& error) {
    void* entry = exportedEntry(path, "ladspa_descriptor", error);
    return entry != nullptr ? reinterpret_cast<LADSPA_Descriptor_Function>(entry)(index) : nullptr;
}

PortedInstance::PortedInstance(PortFormat format, const std::string& path, double sampleRate,
                               Activation activation)
    : format_(format), activation_(activation) {
    std::string error;
    if (format == PortFormat::Lv2) {
        lv2_ = need(lv2Descriptor(path, 0, error), error.empty() ? path + ": no plug-in 0" : error);
        // LV2 expects a list ended by null even when the host offers no features.
        const LV2_Feature* const noFeatures[] = {nullptr};
        handle_ = need(lv2_->instantiate(lv2_, sampleRate, "", noFeatures), "no LV2 instance");
        // A plug-in may leave activate null, in both formats, so it is tested before the call.
        if (activation == Activation::activated && lv2_->activate != nullptr) {
            lv2_->activate(handle_);
        }
    } else {
        ladspa_ =
            need(ladspaDescriptor(path, 0, error), error.empty() ? path + ": no plug-in 0" : error);
        // The cast drops any fraction: 44100.7 becomes 44100.
        handle_ = need(ladspa_->instantiate(ladspa_, static_cast<unsigned long>(sampleRate)),
                       "no LADSPA instance");
        if (activation == Activation::activated && ladspa_->activate != nullptr) {
            ladspa_->activate(handle_);
        }
    }
}

// Runs only after a constructor that finished, so handle_ and the descriptor for format_ are set.
// deactivate is sent only when activation was asked for, and before cleanup, after which the
// handle is invalid.
PortedInstance::~PortedInstance() {
    const bool active = activation_ == Activation::activated;
    if (format_ == PortFormat::Lv2) {
        if (active && lv2_->deactivate != nullptr) {
            lv2_->deactivate(handle_);
        }
        lv2_->cleanup(handle_);
    } else {
        if (active && ladspa_->deactivate != nullptr) {
            ladspa_->deactivate(handle_);
        }
        ladspa_->cleanup(handle_);
    }
}

void PortedInstance::connect(uint32_t port, void* data) const {
    if (format_ == PortFormat::Lv2) {
        lv2_->connect_port(handle_, port, data);
    } else {
        ladspa_->connect_port(handle_, port, static_cast<LADSPA_Data*>(data));
    }
}

void PortedInstance::run(uint32_t frames) const {
    if (format_ == PortFormat::Lv2) {
        lv2_->run(handle_, frames);
    } else {
        ladspa_->run(handle_, frames);
    }
}

} // namespace larkvane::host
