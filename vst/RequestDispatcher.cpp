// Which host request reaches which operation, and what the host gets back.

#include "AudioEffectX.h"

#include <cstddef>

namespace vst {

namespace {

// Pointer-wide values narrowed to 32 bits without wrapping: a huge value cannot come back as a
// small or negative one.
int32_t saturatedInt32(intptr_t value) {
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// A text request with a null pointer reaches nothing; every text request answers 0.
template <typename Operation> intptr_t withText(void* ptr, Operation operation) {
    if (ptr != nullptr) {
        operation(static_cast<char*>(ptr));
    }
    return 0;
}

// A null text is written to scratch room instead; the answer stays the one the plug-in gives.
template <std::size_t Limit, typename Query> intptr_t askIntoText(void* ptr, Query query) {
    char scratch[Limit + 1];
    return query(ptr != nullptr ? static_cast<char*>(ptr) : scratch) ? 1 : 0;
}

} // namespace

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        setProgram(saturatedInt32(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        return withText(ptr, [&](char* text) { setProgramName(text); });
    case effGetProgramName:
        return withText(ptr, [&](char* text) { getProgramName(text); });
    case effGetParamLabel:
        return withText(ptr, [&](char* text) { getParameterLabel(index, text); });
    case effGetParamDisplay:
        return withText(ptr, [&](char* text) { getParameterDisplay(index, text); });
    case effGetParamName:
        return withText(ptr, [&](char* text) { getParameterName(index, text); });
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
    case effEditGetRect:
        // The host reads the rectangle through the pointer it gave: no pointer, no answer.
        if (ptr == nullptr) {
            return 0;
        }
        return editGetRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editOpen(ptr) ? 1 : 0;
    case effEditClose:
        editClose();
        return 1;
    case effEditIdle:
        editIdle();
        return 0;
    case effIdentify:
        return kIdentifyAnswer;
    case effGetChunk:
        if (ptr == nullptr) {
            return 0;
        }
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // A negative size is no chunk at all.
        if (ptr == nullptr || value < 0) {
            return 0;
        }
        return setChunk(ptr, saturatedInt32(value), index != 0);
    default:
        return 0;
    }
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
    switch (opcode) {
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return askIntoText<kMaxEffectNameLen>(ptr, [&](char* text) { return getEffectName(text); });
    case effGetVendorString:
        return askIntoText<kMaxVendorStrLen>(ptr,
                                             [&](char* text) { return getVendorString(text); });
    case effGetProductString:
        return askIntoText<kMaxProductStrLen>(ptr,
                                              [&](char* text) { return getProductString(text); });
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        return ptr != nullptr ? canDo(static_cast<const char*>(ptr)) : -1;
    case effGetTailSize:
        return getTailSize();
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
        return onKeyDown(index, value, opt) ? 1 : 0;
    case effEditKeyUp:
        return onKeyUp(index, value, opt) ? 1 : 0;
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

} // namespace vst
