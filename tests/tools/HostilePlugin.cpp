// A plug-in that breaks every rule a host must survive, built once per misdeed (HOSTILE_CASE):
// texts far past the interface's limits, counts that are lies, NaN from getParameter and from
// processing. The tool tests host it and expect a clear answer, never an overrun.

#include "vst/AEffect.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct Misdeeds {
    int32_t parameters = 3;
    int32_t programs = 1;
    int32_t inputs = 2;
    int32_t outputs = 2;
    intptr_t chunkSize = 16;
    bool nan = false;             // getParameter and processing give NaN
    bool noInstance = false;      // the entry gives no descriptor
    bool noMagic = false;         // the descriptor lacks 'VstP'
    bool noProcess = false;       // the descriptor lacks processReplacing
    std::size_t textLength = 600; // far past every limit (8, 24, 32 or 64 characters)
};

constexpr Misdeeds misdeeds() {
    Misdeeds m;
#if HOSTILE_CASE == 1 // overlong texts only
#elif HOSTILE_CASE == 2
    m.nan = true;
#elif HOSTILE_CASE == 3
    m.parameters = 1000000000;
#elif HOSTILE_CASE == 4
    m.parameters = -1;
#elif HOSTILE_CASE == 5
    m.programs = 1 << 30;
#elif HOSTILE_CASE == 6
    m.inputs = 1 << 30;
#elif HOSTILE_CASE == 7
    m.outputs = -2;
#elif HOSTILE_CASE == 8
    m.inputs = 8;
    m.outputs = 8;
#elif HOSTILE_CASE == 9
    m.chunkSize = intptr_t{1} << 40;
#elif HOSTILE_CASE == 10
    m.chunkSize = -40;
#elif HOSTILE_CASE == 11
    m.noInstance = true;
#elif HOSTILE_CASE == 12
    m.textLength = 4100; // past even what a careful host gives, yet into its guard bytes
#elif HOSTILE_CASE == 13
    m.noMagic = true;
#elif HOSTILE_CASE == 14
    m.noProcess = true;
#elif HOSTILE_CASE == 15
    m.parameters = 6; // the three names twice over
    m.textLength = 64;
#elif HOSTILE_CASE == 16
    m.parameters = 12; // a well-behaved foreign plug-in with more parameters than Larkvane
    m.textLength = 64;
#else
#error "HOSTILE_CASE names no case"
#endif
    return m;
}

// "Gainstage" and friends, then dashes up to the case's text length.
void writeOverlong(void* ptr, const char* start) {
    if (ptr == nullptr) {
        return;
    }
    char* text = static_cast<char*>(ptr);
    const std::size_t length = std::strlen(start);
    std::memcpy(text, start, length);
    std::memset(text + length, '-', misdeeds().textLength - length);
    text[misdeeds().textLength] = '\0';
}

float gParameters[12] = {0.25f, 0.5f, 0.75f, 0.25f, 0.5f, 0.75f,
                         0.25f, 0.5f, 0.75f, 0.25f, 0.5f, 0.75f};
unsigned char gChunk[16] = {};

intptr_t VST_CALLBACK dispatch(vst::AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr,
                               float) {
    static const char* const kNames[] = {"Gainstage", "Toneshaper", "Mixbalance"};
    switch (opcode) {
    case vst::effGetParamName:
        writeOverlong(ptr, kNames[(index % 3 + 3) % 3]);
        return 1;
    case vst::effGetParamLabel:
        writeOverlong(ptr, "decibels");
        return 1;
    case vst::effGetParamDisplay:
        writeOverlong(ptr, "123456789.123456789");
        return 1;
    case vst::effGetProgramName:
    case vst::effGetProgramNameIndexed:
        writeOverlong(ptr, "A program name longer than any host allows");
        return 1;
    case vst::effGetEffectName:
    case vst::effGetVendorString:
    case vst::effGetProductString:
        writeOverlong(ptr, "Hostile Test Plug-in That Writes Too Much");
        return 1;
    case vst::effGetChunk:
        *static_cast<void**>(ptr) = gChunk;
        return misdeeds().chunkSize;
    case vst::effClose:
        return 1;
    default:
        return 0;
    }
}

float VST_CALLBACK getParameter(vst::AEffect*, int32_t index) {
    if (misdeeds().nan) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return index >= 0 && index < 12 ? gParameters[index] : 0.0f;
}

void VST_CALLBACK setParameter(vst::AEffect*, int32_t index, float value) {
    if (index >= 0 && index < 12) {
        gParameters[index] = value;
    }
}

template <typename Sample>
void VST_CALLBACK process(vst::AEffect*, Sample** inputs, Sample** outputs, int32_t frames) {
    for (int channel = 0; channel < 2; ++channel) {
        for (int32_t i = 0; i < frames; ++i) {
            outputs[channel][i] =
                misdeeds().nan ? std::numeric_limits<Sample>::quiet_NaN() : inputs[channel][i] / 2;
        }
    }
}

// No heap: an instance the host refuses is never closed, and must leave nothing behind.
vst::AEffect gEffect;

} // namespace

extern "C" __attribute__((visibility("default"))) vst::AEffect*
VSTPluginMain(vst::audioMasterCallback host) {
    if (host == nullptr || misdeeds().noInstance) {
        return nullptr;
    }
    const Misdeeds m = misdeeds();
    gEffect = vst::AEffect{};
    gEffect.magic = m.noMagic ? 0 : vst::kEffectMagic;
    gEffect.dispatcher = dispatch;
    gEffect.setParameter = setParameter;
    gEffect.getParameter = getParameter;
    gEffect.processReplacing = m.noProcess ? nullptr : process<float>;
    gEffect.processDoubleReplacing = process<double>;
    gEffect.numPrograms = m.programs;
    gEffect.numParams = m.parameters;
    gEffect.numInputs = m.inputs;
    gEffect.numOutputs = m.outputs;
    gEffect.flags =
        vst::effFlagsCanReplacing | vst::effFlagsCanDoubleReplacing | vst::effFlagsProgramChunks;
    gEffect.ioRatio = 1.0f;
    gEffect.uniqueID = vst::fourCharCode('h', 's', 't', 'l');
    gEffect.version = 1;
    return &gEffect;
}
