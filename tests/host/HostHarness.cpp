#include "HostHarness.h"

#include <cmath>
#include <dlfcn.h>
#include <limits>
#include <stdexcept>
#include <thread>

namespace hosttest {

const ModuleEntries& moduleEntries() {
    static const ModuleEntries entries = [] {
        ModuleEntries found;
        // Kept loaded for the whole run: descriptors point into it.
        void* library = dlopen(LARKVANE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            found.error = std::string("cannot load ") + LARKVANE_MODULE_PATH + ": " +
                          (why != nullptr ? why : "?");
            return found;
        }
        found.vstPluginMain = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
        found.main = reinterpret_cast<Entry>(dlsym(library, "main"));
        return found;
    }();
    return entries;
}

HostLog& hostLog() {
    static HostLog log;
    return log;
}

intptr_t VST_CALLBACK recordingHost(vst::AEffect* effect, int32_t opcode, int32_t, intptr_t, void*,
                                    float) {
    HostLog& log = hostLog();
    ++log.calls;
    log.lastOpcode = opcode;
    log.lastEffect = effect;
    return opcode == vst::audioMasterVersion ? log.versionAnswer : 0;
}

Instance::Instance(Entry entry) : effect_(entry != nullptr ? entry(recordingHost) : nullptr) {
    if (effect_ == nullptr) {
        throw std::runtime_error("the entry gave no descriptor");
    }
}

Instance::~Instance() {
    if (effect_ != nullptr) {
        close();
    }
}

intptr_t Instance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                            float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

intptr_t Instance::close() {
    const intptr_t answer = dispatch(vst::effClose);
    effect_ = nullptr;
    return answer;
}

std::vector<float> Instance::parameters() const {
    std::vector<float> values;
    for (int32_t i = 0; i < effect_->numParams; ++i) {
        values.push_back(effect_->getParameter(effect_, i));
    }
    return values;
}

std::string Instance::programName() const {
    char name[vst::kMaxProgNameLen + 1] = {};
    dispatch(vst::effGetProgramName, 0, 0, name);
    return name;
}

std::vector<uint8_t> Instance::chunk(bool isPreset) const {
    void* data = nullptr;
    const intptr_t size = dispatch(vst::effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (data == nullptr || size <= 0) {
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

namespace {

template <typename Sample, typename Proc>
std::vector<Sample> runBlock(vst::AEffect* effect, Proc proc,
                             const std::vector<Sample>& interleaved) {
    const std::size_t frames = interleaved.size() / 2;
    // Outputs start as NaN so a frame the plug-in skipped shows.
    const Sample unwritten = std::numeric_limits<Sample>::quiet_NaN();
    std::vector<Sample> left(frames), right(frames);
    std::vector<Sample> outLeft(frames, unwritten), outRight(frames, unwritten);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }
    Sample* inputs[2] = {left.data(), right.data()};
    Sample* outputs[2] = {outLeft.data(), outRight.data()};
    proc(effect, inputs, outputs, static_cast<int32_t>(frames));
    std::vector<Sample> out(interleaved.size());
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = outLeft[i];
        out[2 * i + 1] = outRight[i];
    }
    return out;
}

} // namespace

std::vector<float> Instance::processFloat(const std::vector<float>& interleaved) const {
    return runBlock(effect_, effect_->processReplacing, interleaved);
}

std::vector<double> Instance::processDouble(const std::vector<double>& interleaved) const {
    return runBlock(effect_, effect_->processDoubleReplacing, interleaved);
}

vst::AEffect* createOnFreshThread(Entry entry) {
    vst::AEffect* effect = nullptr;
    std::thread([&] { effect = entry(recordingHost); }).join();
    return effect;
}

template <typename Sample> std::vector<Sample> testSignal(int frames, int seed) {
    std::vector<Sample> out(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i);
        out[2 * i] = static_cast<Sample>(0.3 + 0.25 * std::sin(0.031 * t * (seed + 1)) +
                                         0.1 * std::sin(0.7 * t));
        out[2 * i + 1] = static_cast<Sample>(-0.3 + 0.2 * std::sin(0.017 * t * (seed + 2)));
    }
    return out;
}
template std::vector<float> testSignal<float>(int, int);
template std::vector<double> testSignal<double>(int, int);

} // namespace hosttest
