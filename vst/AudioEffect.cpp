#include "AudioEffect.h"

#include "core/HostText.h"

#include <cmath>
#include <cstring>

namespace vst {

using larkvane::copyHostText;

namespace {

AudioEffect* instanceOf(AEffect* effect) noexcept {
    return effect != nullptr ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

// Runs a host call on the instance behind the descriptor. No exception crosses into the host;
// a descriptor without an instance, or a call that throws, gets the fallback answer.
template <typename Result, typename Call>
Result onInstance(AEffect* effect, Result fallback, Call call) noexcept {
    AudioEffect* instance = instanceOf(effect);
    if (instance == nullptr) {
        return fallback;
    }
    try {
        return call(*instance);
    } catch (...) {
        return fallback;
    }
}

intptr_t VST_CALLBACK dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt) noexcept {
    return onInstance(effect, intptr_t{0}, [&](AudioEffect& instance) -> intptr_t {
        const intptr_t answer = instance.dispatcher(opcode, index, value, ptr, opt);
        if (opcode == effClose) {
            delete &instance;
            return 1;
        }
        return answer;
    });
}

// The deprecated accumulating entry: nothing is added to the host's buffers.
void VST_CALLBACK processEntry(AEffect*, float**, float**, int32_t) noexcept {}

void VST_CALLBACK processReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                        int32_t frames) noexcept {
    onInstance(effect, 0, [&](AudioEffect& instance) {
        instance.processReplacing(inputs, outputs, frames);
        return 0;
    });
}

void VST_CALLBACK processDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs,
                                              int32_t frames) noexcept {
    onInstance(effect, 0, [&](AudioEffect& instance) {
        instance.processDoubleReplacing(inputs, outputs, frames);
        return 0;
    });
}

void VST_CALLBACK setParameterEntry(AEffect* effect, int32_t index, float value) noexcept {
    onInstance(effect, 0, [&](AudioEffect& instance) {
        instance.setParameter(index, value);
        return 0;
    });
}

float VST_CALLBACK getParameterEntry(AEffect* effect, int32_t index) noexcept {
    return onInstance(effect, 0.0f,
                      [&](AudioEffect& instance) { return instance.getParameter(index); });
}

constexpr double kPowersOfTen[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int32_t kMaxDisplayChars = 9;

// Values no host sends in normal use still get a short text: "nan", "inf", or d.de+XX.
void writeUnusualValue(double v, char* out) {
    char* p = out;
    if (std::isnan(v)) {
        std::memcpy(out, "nan", 4);
        return;
    }
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    if (std::isinf(v)) {
        std::memcpy(p, "inf", 4);
        return;
    }
    int exponent = static_cast<int>(std::floor(std::log10(v)));
    double mantissa = v / std::pow(10.0, exponent);
    if (mantissa >= 10.0) {
        mantissa /= 10.0;
        ++exponent;
    } else if (mantissa < 1.0) {
        mantissa *= 10.0;
        --exponent;
    }
    const int first = static_cast<int>(mantissa);
    const int second = static_cast<int>((mantissa - first) * 10.0);
    *p++ = static_cast<char>('0' + first);
    *p++ = '.';
    *p++ = static_cast<char>('0' + (second > 9 ? 9 : second));
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    *p++ = static_cast<char>('0' + (magnitude / 10) % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    *p = '\0';
}

void writeDisplayDigits(double v, int32_t limit, char* out) {
    char digits[kMaxDisplayChars + 1];
    int32_t count = 0;
    bool negative = false;
    if (v < 0) {
        negative = true;
        v = -v;
        count = 1;
    }
    // Integer digits arrive last one first.
    char integer[kMaxDisplayChars + 1];
    int32_t integerDigits = 0;
    double i = std::floor(v);
    integer[integerDigits++] = static_cast<char>('0' + static_cast<int>(std::fmod(i, 10.0)));
    i = i / 10.0;
    count += 2;
    while (i >= 1.0 && count < limit) {
        integer[integerDigits++] = static_cast<char>('0' + static_cast<int>(std::fmod(i, 10.0)));
        i = i / 10.0;
        count += 1;
    }
    int32_t length = 0;
    if (negative) {
        digits[length++] = '-';
    }
    while (integerDigits > 0) {
        digits[length++] = integer[--integerDigits];
    }
    digits[length++] = '.';
    if (count < limit) {
        const int32_t fractionDigits = limit - count;
        double m = kPowersOfTen[fractionDigits] * std::fmod(v, 1.0);
        for (int32_t j = fractionDigits - 1; j >= 0; --j) {
            int digit = 0;
            if (m > 0) {
                digit = static_cast<int>(std::fmod(m, 10.0));
                m = m / 10.0;
            }
            digits[length + j] = static_cast<char>('0' + digit);
        }
        length += fractionDigits;
    }
    if (length > limit) {
        length = limit;
    }
    digits[length] = '\0';
    std::memcpy(out, digits, static_cast<std::size_t>(length) + 1);
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback host, int32_t programs, int32_t params) noexcept
    : audioMaster(host), cEffect(), sampleRate(44100.0f), blockSize(1024), numPrograms(programs),
      numParams(params), curProgram(0) {
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
    cEffect.processDoubleReplacing = processDoubleReplacingEntry;
}

AudioEffect::~AudioEffect() = default;

void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state) {
        cEffect.flags |= flag;
    } else {
        cEffect.flags &= ~flag;
    }
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        if (value >= 0 && value < numPrograms) {
            setProgram(static_cast<int32_t>(value));
        }
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr) {
            setProgramName(text);
        }
        return 0;
    case effGetProgramName:
        if (text != nullptr) {
            getProgramName(text);
        }
        return 0;
    case effGetParamLabel:
        if (text != nullptr) {
            getParameterLabel(index, text);
        }
        return 0;
    case effGetParamDisplay:
        if (text != nullptr) {
            getParameterDisplay(index, text);
        }
        return 0;
    case effGetParamName:
        if (text != nullptr) {
            getParameterName(index, text);
        }
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        if (value == 0) {
            suspend();
        } else {
            resume();
        }
        return 0;
    case effIdentify:
        return kIdentifyAnswer;
    case effGetChunk:
        if (ptr == nullptr) {
            return 0;
        }
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // The size is pointer-wide: cut to 32 bits, a negative one could pass for 40 or more.
        if (ptr == nullptr || value < 0) {
            return 0;
        }
        return setChunk(ptr, value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value),
                        index != 0);
    default:
        return 0;
    }
}

void AudioEffect::processReplacing(float**, float**, int32_t) {}
void AudioEffect::processDoubleReplacing(double**, double**, int32_t) {}
void AudioEffect::setParameter(int32_t, float) {}
float AudioEffect::getParameter(int32_t) {
    return 0.0f;
}

void AudioEffect::setProgram(int32_t program) {
    if (program >= 0 && program < numPrograms) {
        curProgram = program;
    }
}

void AudioEffect::setProgramName(char*) {}
void AudioEffect::getProgramName(char* name) {
    copyHostText(name, "", kMaxProgNameLen);
}
void AudioEffect::getParameterLabel(int32_t, char* label) {
    copyHostText(label, "", kMaxParamStrLen);
}
void AudioEffect::getParameterDisplay(int32_t, char* text) {
    copyHostText(text, "", kMaxParamStrLen);
}
void AudioEffect::getParameterName(int32_t, char* text) {
    copyHostText(text, "", kMaxParamStrLen);
}
int32_t AudioEffect::getChunk(void**, bool) {
    return 0;
}
int32_t AudioEffect::setChunk(void*, int32_t, bool) {
    return 0;
}

void AudioEffect::float2string(float value, char* text, int32_t maxChars) {
    if (text == nullptr || maxChars <= 0) {
        return;
    }
    const int32_t limit = maxChars < kMaxDisplayChars - 1 ? maxChars : kMaxDisplayChars - 1;
    const double v = value;
    char buffer[kMaxDisplayChars + 8];
    if (!std::isfinite(v) || v >= 1e7 || v <= -1e6) {
        writeUnusualValue(v, buffer);
    } else {
        writeDisplayDigits(v, limit, buffer);
    }
    copyHostText(text, buffer, static_cast<std::size_t>(limit));
}

} // namespace vst
