/*
 * Loads the built plug-in module once and drives its instances the way a host would. Every
 * instance is given recordingHost() as its callback, which writes to the same HostLog that the
 * tests set up and read; the version answer therefore has to be in place before an instance is
 * made. Audio passes through runBlock(), which splits interleaved samples into two channels, calls
 * the instance and joins the outputs again.
 */
#include "HostHarness.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

namespace hosttest {

const ModuleEntries& moduleEntries() {
    // Runs on the first call only, and its outcome is kept either way: a failed load is not tried
    // again, and each later caller sees the same error text.
    static const ModuleEntries entries = [] {
        ModuleEntries found;
        try {
            // Kept loaded for the whole run: descriptors point into it.
            static const larkvane::host::Module module(LARKVANE_MODULE_PATH,
                                                       larkvane::host::FailurePolicy::raise);
            found.vstPluginMain = module.vstPluginMain();
            found.main = module.legacyMain();
        } catch (const larkvane::host::PluginError& e) {
            found.error = e.what();
        }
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
    // The version query is counted too, so a fresh instance leaves the count at 1, not 0.
    ++log.calls;
    log.lastOpcode = opcode;
    log.lastEffect = effect;
    return opcode == vst::audioMasterVersion ? log.versionAnswer : 0;
}

namespace {
const std::string kModulePath = LARKVANE_MODULE_PATH;
} // namespace

Instance::Instance(Entry entry)
    : PluginInstance(entry, recordingHost, larkvane::host::FailurePolicy::raise, kModulePath) {}

namespace {

template <typename Sample>
std::vector<Sample> runBlock(const Instance& instance, const std::vector<Sample>& interleaved) {
    // Expects whole L, R pairs: 512 samples make 256 frames.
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
    instance.process(inputs, outputs, static_cast<int32_t>(frames));
    std::vector<Sample> out(interleaved.size());
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = outLeft[i];
        out[2 * i + 1] = outRight[i];
    }
    return out;
}

} // namespace

std::vector<float> Instance::processFloat(const std::vector<float>& interleaved) const {
    return runBlock(*this, interleaved);
}

std::vector<double> Instance::processDouble(const std::vector<double>& interleaved) const {
    return runBlock(*this, interleaved);
}

std::unique_ptr<Instance> createOnFreshThread(Entry entry) {
    std::unique_ptr<Instance> instance;
    // Joined before returning, so the local pointer captured by reference is still alive and
    // already filled when it is handed back.
    std::thread([&] { instance = std::make_unique<Instance>(entry); }).join();
    return instance;
}

template <typename Sample> std::vector<Sample> testSignal(int frames, int seed) {
    std::vector<Sample> out(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // Time starts at 0 in each call, so every block opens with 0.3 and -0.3 whatever the seed;
        // the seed only changes the speed of the slow sines.
        const double t = static_cast<double>(i);
        out[2 * i] = static_cast<Sample>(0.3 + 0.25 * std::sin(0.031 * t * (seed + 1)) +
                                         0.1 * std::sin(0.7 * t));
        out[2 * i + 1] = static_cast<Sample>(-0.3 + 0.2 * std::sin(0.017 * t * (seed + 2)));
    }
    return out;
}
// The template's body is visible in this file alone, so the two sample types the tests use must be
// instantiated here or they would not link.
template std::vector<float> testSignal<float>(int, int);
template std::vector<double> testSignal<double>(int, int);

} // namespace hosttest
