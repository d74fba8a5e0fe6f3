/*
 * Connects the plain function pointers of a descriptor to virtual calls on the instance its object
 * field names. The entries that do work hand a lambda to onInstance, which finds the instance,
 * runs the call and turns an exception into a fallback answer. They keep no state, so all
 * instances share them. The close request also ends the instance's life here.
 */
#include "DescriptorEntries.h"

#include "AudioEffect.h"

namespace vst {

namespace {

// The cast holds because the constructor stored an AudioEffect pointer, not one to a derived
// class.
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
        // The call may delete the instance, as the close request does, so nothing after it may use
        // instance or effect.
        return call(*instance);
    } catch (...) {
        return fallback;
    }
}

intptr_t VST_CALLBACK dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt) noexcept {
    // The return type is spelled out because the lambda returns an intptr_t in one place and the
    // int 1 in another.
    return onInstance(effect, intptr_t{0}, [&](AudioEffect& instance) -> intptr_t {
        const intptr_t answer = instance.dispatcher(opcode, index, value, ptr, opt);
        // The dispatcher runs first, so close() still has a live object. The descriptor lies
        // inside the instance and is freed with it.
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
    // The zeros only give onInstance a result type; the host receives nothing.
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

} // namespace

void installDescriptorEntries(AEffect& effect) noexcept {
    effect.dispatcher = dispatchEntry;
    effect.process = processEntry;
    effect.setParameter = setParameterEntry;
    effect.getParameter = getParameterEntry;
    effect.processReplacing = processReplacingEntry;
    effect.processDoubleReplacing = processDoubleReplacingEntry;
}

} // namespace vst
