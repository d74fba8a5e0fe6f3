#include "FuzzHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define FUZZHOST_MXCSR 1
#endif

namespace fuzzhost {

namespace {

intptr_t VST_CALLBACK hostCallback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

Entry loadEntry(const char* variable, const char* builtPath) {
    const char* path = std::getenv(variable);
    if (path == nullptr || *path == '\0') {
        path = builtPath;
    }
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::abort();
    }
    auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
    if (entry == nullptr) {
        std::fprintf(stderr, "%s exports no VSTPluginMain\n", path);
        std::abort();
    }
    return entry; // the module stays loaded for the whole run, as in a host
}

} // namespace

Entry moduleEntry() {
    static const Entry entry = loadEntry("LARKVANE_FUZZ_MODULE", LARKVANE_FUZZ_MODULE_PATH);
    return entry;
}

Entry plainModuleEntry() {
    static const Entry entry =
        loadEntry("LARKVANE_FUZZ_PLAIN_MODULE", LARKVANE_FUZZ_PLAIN_MODULE_PATH);
    return entry;
}

namespace {

vst::AEffect* createInstance(Entry entry) {
    vst::AEffect* effect = entry(hostCallback);
    require(effect != nullptr, "the entry gave no descriptor");
    require(effect->magic == vst::kEffectMagic, "descriptor without the magic");
    return effect;
}

void closeInstance(vst::AEffect* effect) {
    const intptr_t answer = effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
    require(answer == 1, "effClose did not answer 1");
}

// Bit patterns hosts and broken upstream plug-ins do produce.
constexpr uint32_t kFloatPatterns[] = {
    0x00000000,
    0x80000000,
    0x7F800000,
    0xFF800000,
    0x7FC00000,
    0xFFC00000,
    0x7F800001,
    0x7FBFFFFF,
    0xFFFFFFFF,
    0x00000001,
    0x80000001,
    0x007FFFFF,
    0x00800000,
    0x7F7FFFFF,
    0xFF7FFFFF,
    0x3F800000,
    0xBF800000,
    0x3F800001,
    0x3F7FFFFF,
    0x417D9A8E /* +24 dBFS */,
    0x1A6A0C6F /* 1.18e-23 */,
    0x1A6A0C6E,
    0x1A6A0C70,
    0x3F000000,
    0x4B800000,
    0x7E967699,
};

} // namespace

void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

Instance::Instance(Entry entry) : entry_(entry), effect_(createInstance(entry)) {}

Instance::~Instance() {
    closeInstance(effect_);
}

intptr_t Instance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                            float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Instance::reopen() {
    closeInstance(effect_);
    effect_ = createInstance(entry_);
}

float interestingFloat(FuzzedDataProvider& data) {
    const uint32_t bits = data.PickValueInArray(kFloatPatterns);
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

double interestingDouble(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return std::numeric_limits<double>::denorm_min();
    case 1:
        return -1e-310;
    case 2:
        return 1e300;
    case 3:
        return -std::numeric_limits<double>::max();
    case 4:
        return 1.18e-23; // exactly the near-silence bound
    case 5: {
        const uint64_t nanBits = 0x7FF0000000000000ull | (data.ConsumeIntegral<uint64_t>() | 1u);
        double x;
        std::memcpy(&x, &nanBits, sizeof x);
        return x;
    }
    default:
        return static_cast<double>(interestingFloat(data));
    }
}

float anyFloat(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return interestingFloat(data);
    case 1:
        return data.ConsumeFloatingPointInRange(0.0f, 1.0f);
    default: {
        const uint32_t bits = data.ConsumeIntegral<uint32_t>();
        float x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    }
}

int32_t anyIndex(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) {
        return data.ConsumeIntegralInRange(-2, 12);
    }
    return data.ConsumeIntegral<int32_t>();
}

namespace {

template <typename Sample> struct Bits;
template <> struct Bits<float> {
    using Type = uint32_t;
    static constexpr Type kGuard = 0x7FA5A5A5u; // a signalling NaN no plug-in writes by chance
};
template <> struct Bits<double> {
    using Type = uint64_t;
    static constexpr Type kGuard = 0x7FF4A5A5A5A5A5A5ull;
};

constexpr int32_t kGuardSamples = 8;

template <typename Sample> typename Bits<Sample>::Type bitsOf(Sample x) {
    typename Bits<Sample>::Type b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

template <typename Sample> Sample guardSample() {
    Sample x;
    const auto b = Bits<Sample>::kGuard;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

template <typename Sample> Sample anySample(FuzzedDataProvider& data, int family) {
    switch (family) {
    case 0: {
        const auto b = data.ConsumeIntegral<typename Bits<Sample>::Type>();
        Sample x;
        std::memcpy(&x, &b, sizeof x);
        return x;
    }
    case 1:
        if constexpr (sizeof(Sample) == sizeof(double)) {
            return interestingDouble(data);
        } else {
            return interestingFloat(data);
        }
    case 2:
        return static_cast<Sample>(0.0);
    default:
        // Music-like: a 16-bit sample at unity or at +24 dBFS.
        return static_cast<Sample>(data.ConsumeIntegral<int16_t>() / 32768.0 *
                                   (family == 3 ? 1.0 : 15.848931924611133));
    }
}

uint32_t hostMode(FuzzedDataProvider& data) {
    const uint32_t b = data.ConsumeIntegral<uint32_t>();
    // Exceptions stay masked, as every host runs; rounding, FTZ, DAZ and sticky flags are free.
    const uint32_t rounding = (b & 3u) << 13;
    const uint32_t ftz = (b & 4u) != 0 ? 0x8000u : 0u;
    const uint32_t daz = (b & 8u) != 0 ? 0x0040u : 0u;
    const uint32_t flags = (b >> 4) & 0x3Fu;
    return 0x1F80u | rounding | ftz | daz | flags;
}

enum Layout { kSeparate, kInPlace, kCrosswise, kSharedInput, kLayoutCount };

template <typename Sample>
void callProcess(const Instance& instance, Sample** inputs, Sample** outputs, int32_t frames) {
    vst::AEffect* e = instance.effect();
    if constexpr (sizeof(Sample) == sizeof(double)) {
        e->processDoubleReplacing(e, inputs, outputs, frames);
    } else {
        e->processReplacing(e, inputs, outputs, frames);
    }
}

// One processing call as the input describes it, replayable on more than one instance.
template <typename Sample> struct ProcessCall {
    int32_t frames = 0;
    Layout layout = kSeparate;
    uint32_t mode = 0x1F80u;
    std::vector<Sample> in[2];
};

template <typename Sample>
ProcessCall<Sample> describeCall(FuzzedDataProvider& data, int32_t maxFrames) {
    ProcessCall<Sample> call;
    switch (data.ConsumeIntegralInRange(0, 15)) {
    case 0:
        call.frames = 0;
        break;
    case 1:
        call.frames = data.ConsumeIntegralInRange(std::numeric_limits<int32_t>::min(), -1);
        break;
    default:
        call.frames = data.ConsumeIntegralInRange<int32_t>(1, maxFrames);
    }
    call.layout = static_cast<Layout>(data.ConsumeIntegralInRange(0, kLayoutCount - 1));
    const int family = data.ConsumeIntegralInRange(0, 5);
    const bool mixed = data.ConsumeBool();
    const int32_t n = call.frames > 0 ? call.frames : 0;
    for (auto& channel : call.in) {
        // Exactly as long as the frames, so a read past them is caught; one sample when none.
        channel.resize(n > 0 ? n : 1);
        for (Sample& x : channel) {
            x = anySample<Sample>(data, mixed ? data.ConsumeIntegralInRange(0, 5) : family);
        }
    }
    if (call.layout == kSharedInput) {
        call.in[1] = call.in[0];
    }
    call.mode = hostMode(data);
    return call;
}

// Runs the call on the instance with fresh buffers and checks every invariant; returns the
// frames written, left channel then right.
template <typename Sample>
std::vector<Sample> runCall(const Instance& instance, const ProcessCall<Sample>& call) {
    const int32_t n = call.frames > 0 ? call.frames : 0;
    std::vector<Sample> in[2] = {call.in[0], call.in[1]};
    std::vector<Sample> out[2] = {std::vector<Sample>(n + kGuardSamples, guardSample<Sample>()),
                                  std::vector<Sample>(n + kGuardSamples, guardSample<Sample>())};
    Sample* inputs[2] = {in[0].data(), in[1].data()};
    Sample* outputs[2] = {out[0].data(), out[1].data()};
    switch (call.layout) {
    case kInPlace:
    case kCrosswise:
        for (int c = 0; c < 2; ++c) {
            std::copy(in[c].begin(), in[c].begin() + n, out[c].begin());
        }
        inputs[0] = outputs[call.layout == kInPlace ? 0 : 1];
        inputs[1] = outputs[call.layout == kInPlace ? 1 : 0];
        break;
    case kSharedInput:
        inputs[1] = inputs[0];
        break;
    default:
        break;
    }

#if FUZZHOST_MXCSR
    _mm_setcsr(call.mode);
    callProcess(instance, inputs, outputs, call.frames);
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(0x1F80u);
    require(after == call.mode, "the processing call changed the host's floating-point mode");
#else
    callProcess(instance, inputs, outputs, call.frames);
#endif

    std::vector<Sample> written;
    written.reserve(2 * static_cast<std::size_t>(n));
    for (int c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < n; ++i) {
            require(std::isfinite(out[c][i]), "an output sample is not finite");
            written.push_back(out[c][i]);
        }
        for (int32_t i = n; i < n + kGuardSamples; ++i) {
            require(bitsOf(out[c][i]) == Bits<Sample>::kGuard, "a write past the last frame");
        }
    }
    if (call.layout == kSeparate || call.layout == kSharedInput) {
        for (int c = 0; c < 2; ++c) {
            require(std::memcmp(in[c].data(), call.in[c].data(), in[c].size() * sizeof(Sample)) ==
                        0,
                    "the plug-in wrote into an input buffer");
        }
    }
    return written;
}

template <typename Sample>
void processBothTyped(const Instance& a, const Instance& b, FuzzedDataProvider& data,
                      int32_t maxFrames) {
    const ProcessCall<Sample> call = describeCall<Sample>(data, maxFrames);
    const std::vector<Sample> first = runCall(a, call);
    const std::vector<Sample> second = runCall(b, call);
    require(first.size() == second.size(), "the two modules wrote different frame counts");
    require(first.empty() ||
                std::memcmp(first.data(), second.data(), first.size() * sizeof(Sample)) == 0,
            "the two modules gave different output bits");
}

} // namespace

void processChecked(const Instance& instance, FuzzedDataProvider& data, int32_t maxFrames) {
    if (data.ConsumeBool()) {
        runCall(instance, describeCall<float>(data, maxFrames));
    } else {
        runCall(instance, describeCall<double>(data, maxFrames));
    }
}

void processBothChecked(const Instance& a, const Instance& b, FuzzedDataProvider& data,
                        int32_t maxFrames) {
    if (data.ConsumeBool()) {
        processBothTyped<float>(a, b, data, maxFrames);
    } else {
        processBothTyped<double>(a, b, data, maxFrames);
    }
}

intptr_t setChunkExact(const Instance& instance, const std::vector<uint8_t>& bytes, bool isPreset) {
    return setChunkDeclared(instance, bytes, static_cast<intptr_t>(bytes.size()), isPreset);
}

intptr_t setChunkDeclared(const Instance& instance, const std::vector<uint8_t>& bytes,
                          intptr_t declaredSize, bool isPreset) {
    // A size below zero describes an empty block; a read of even one byte from it is caught.
    const std::size_t size = declaredSize > 0 ? static_cast<std::size_t>(declaredSize) : 0;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    if (size > 0 && !bytes.empty()) {
        std::memcpy(block.get(), bytes.data(), std::min(size, bytes.size()));
    }
    return instance.dispatch(vst::effSetChunk, isPreset ? 1 : 0, declaredSize, block.get());
}

namespace {

std::vector<uint8_t> takeChunk(const Instance& instance, bool isPreset) {
    std::unique_ptr<void*[]> slot(new void*[1]);
    slot[0] = nullptr;
    const intptr_t size = instance.dispatch(vst::effGetChunk, isPreset ? 1 : 0, 0, slot.get());
    require(size == 40, "effGetChunk did not answer 40");
    require(slot[0] != nullptr, "effGetChunk gave no data");
    const auto* bytes = static_cast<const uint8_t*>(slot[0]);
    return std::vector<uint8_t>(bytes, bytes + size);
}

bool allWithinRange(const std::vector<uint8_t>& chunk) {
    for (std::size_t i = 0; i < chunk.size(); i += 4) {
        const uint32_t bits = static_cast<uint32_t>(chunk[i]) | chunk[i + 1] << 8 |
                              chunk[i + 2] << 16 | static_cast<uint32_t>(chunk[i + 3]) << 24;
        float x;
        std::memcpy(&x, &bits, sizeof x);
        if (!(x >= 0.0f && x <= 1.0f)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint8_t> checkedChunk(const Instance& instance) {
    const std::vector<uint8_t> first = takeChunk(instance, false);
    require(takeChunk(instance, true) == first, "the preset flag changed the chunk");
    const Instance mirror;
    require(setChunkExact(mirror, first, false) == 0, "effSetChunk did not answer 0");
    const std::vector<uint8_t> restored = takeChunk(mirror, false);
    require(allWithinRange(restored), "a restored value lies outside 0..1");
    if (allWithinRange(first)) {
        require(restored == first, "a chunk within range did not restore bit for bit");
    }
    require(setChunkExact(mirror, restored, true) == 0, "effSetChunk did not answer 0");
    require(takeChunk(mirror, false) == restored, "restoring a restored chunk changed it");
    return first;
}

} // namespace fuzzhost

// A module's coverage counters count only if it is loaded before the first input runs. One
// instance of each, so both modules have drawn the same seeds when the inputs start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzzhost::Instance twoLane;
    const fuzzhost::Instance plain(fuzzhost::plainModuleEntry());
    return 0;
}
