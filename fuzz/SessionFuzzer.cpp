// A host session in random order: any dispatcher request with any arguments, parameter writes and
// reads, chunk saves and restores, processing calls, closing and reopening.

#include "ChunkCheck.h"
#include "FuzzHost.h"
#include "FuzzValues.h"
#include "ProcessCheck.h"
#include "dsp/ParameterIndex.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

using fuzzhost::Instance;
using fuzzhost::require;

// Bytes kept after the host's part of a text buffer, filled with the pattern below so that a write
// past the limit shows up.
constexpr std::size_t kGuardBytes = 16;
constexpr unsigned char kGuard = 0xA5;

// The limit of each request that writes a text for the host; 0 for the others.
std::size_t textLimit(int32_t opcode) {
    switch (opcode) {
    case vst::effGetProgramName:
        return vst::kMaxProgNameLen;
    case vst::effGetParamLabel:
    case vst::effGetParamDisplay:
    case vst::effGetParamName:
        return vst::kMaxParamStrLen;
    case vst::effGetEffectName:
        return vst::kMaxEffectNameLen;
    case vst::effGetVendorString:
    case vst::effGetProductString:
        return vst::kMaxVendorStrLen;
    default:
        // Zero doubles as the answer "not a text request", which randomRequest tests before it
        // picks the checked buffer.
        return 0;
    }
}

bool isParameterText(int32_t opcode) {
    return opcode == vst::effGetParamLabel || opcode == vst::effGetParamDisplay ||
           opcode == vst::effGetParamName;
}

// A text request into a buffer of exactly the limit plus one, followed by guard bytes.
void requestText(const Instance& instance, int32_t opcode, int32_t index, intptr_t value,
                 float opt) {
    const std::size_t limit = textLimit(opcode);
    const std::size_t size = limit + 1 + kGuardBytes;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    std::memset(buffer.get(), kGuard, size);
    const intptr_t answer = instance.dispatch(opcode, index, value, buffer.get(), opt);
    for (std::size_t i = limit + 1; i < size; ++i) {
        require(buffer[i] == kGuard, "a text request wrote past the host's limit");
    }
    // A text may hold the guard byte itself (a program name the host set, say), but never a
    // zero before its end: a terminator within the limit is what shows it was written.
    const bool written = std::memchr(buffer.get(), 0, limit + 1) != nullptr;
    const bool touched = std::any_of(buffer.get(), buffer.get() + limit + 1,
                                     [](unsigned char b) { return b != kGuard; });
    require(written || !touched, "an unterminated text");
    if (isParameterText(opcode)) {
        const bool valid = index >= 0 && index < larkvane::kParameterCount;
        require(written == valid, "a parameter text written for an invalid index, or not at all");
    } else {
        require(written, "a text request wrote nothing");
    }
    if (opcode >= vst::effGetEffectName) {
        require(answer == 1, "a handled text request did not answer 1");
    }
}

// A host text of any length and content, terminated, in a heap block of exactly its size.
std::unique_ptr<char[]> hostText(FuzzedDataProvider& data, std::size_t& size) {
    const std::string text = data.ConsumeRandomLengthString(300);
    // The size counts the terminator, so an empty text still gives a block of one byte. The text
    // may hold zeros of its own, so callers must use this size rather than strlen.
    size = text.size() + 1;
    std::unique_ptr<char[]> block(new char[size]);
    std::memcpy(block.get(), text.c_str(), size);
    return block;
}

void randomRequest(Instance& instance, FuzzedDataProvider& data) {
    const uint8_t pick = data.ConsumeIntegral<uint8_t>();
    const int32_t opcode = pick < 224 ? pick % 90 : data.ConsumeIntegral<int32_t>();
    const int32_t index = fuzzhost::anyIndex(data);
    const intptr_t value = data.ConsumeBool() ? data.ConsumeIntegralInRange<intptr_t>(-2, 64)
                                              : data.ConsumeIntegral<intptr_t>();
    const float opt = fuzzhost::anyFloat(data);
    const bool nullPointer = data.ConsumeIntegralInRange(0, 7) == 0;

    if (opcode == vst::effClose) {
        instance.reopen();
        return;
    }
    if (nullPointer && opcode != vst::effGetChunk) {
        const intptr_t answer = instance.dispatch(opcode, index, value, nullptr, opt);
        if (opcode == vst::effCanDo) {
            require(answer == 1 || answer == -1, "effCanDo answered neither 1 nor -1");
        }
        return;
    }
    if (opcode == vst::effGetChunk) {
        fuzzhost::checkedChunk(instance);
        return;
    }
    if (opcode == vst::effSetChunk) {
        // The request's own value is the size; only sizes a test can honour with memory are sent.
        const intptr_t declared = value <= 4096 ? value : value % 97;
        const std::string bytes = data.ConsumeRandomLengthString(96);
        require(fuzzhost::setChunkDeclared(instance, {bytes.begin(), bytes.end()}, declared,
                                           index != 0) == 0,
                "effSetChunk did not answer 0");
        return;
    }
    if (textLimit(opcode) != 0) {
        requestText(instance, opcode, index, value, opt);
        return;
    }
    if (opcode == vst::effEditGetRect) {
        // The one request whose pointer is the host's slot for an answer: the editor's rectangle.
        vst::ERect* rect = nullptr;
        const intptr_t answer = instance.dispatch(opcode, index, value, &rect, opt);
        require((answer == 1) == (rect != nullptr),
                "effEditGetRect answered against its rectangle");
        if (rect != nullptr) {
            require(rect->right > rect->left && rect->bottom > rect->top, "an empty editor");
        }
        return;
    }
    // Every other request gets a host text; only the two that take one may read it, none writes.
    std::size_t size = 0;
    std::unique_ptr<char[]> text = hostText(data, size);
    const std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text.get(), size);
    const intptr_t answer = instance.dispatch(opcode, index, value, text.get(), opt);
    require(std::memcmp(copy.get(), text.get(), size) == 0, "a request wrote into the host's text");
    if (opcode == vst::effCanDo) {
        require(answer == 1 || answer == -1, "effCanDo answered neither 1 nor -1");
    }
}

void parameterWrite(const Instance& instance, FuzzedDataProvider& data) {
    vst::AEffect* e = instance.effect();
    const int32_t index = fuzzhost::anyIndex(data);
    const float value = fuzzhost::anyFloat(data);
    e->setParameter(e, index, value);
    const float back = e->getParameter(e, index);
    const bool valid = index >= 0 && index < larkvane::kParameterCount;
    const float expected = valid ? value : 0.0f;
    require(std::memcmp(&back, &expected, sizeof back) == 0,
            "getParameter did not give back what setParameter stored");
}

void runInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    Instance instance;
    // Ends after 200 steps or when the input runs out, since a used-up provider would only repeat
    // the same default choices.
    for (int step = 0; step < 200 && data.remaining_bytes() > 0; ++step) {
        switch (data.ConsumeIntegralInRange(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
            randomRequest(instance, data);
            break;
        case 4:
        case 5:
            parameterWrite(instance, data);
            break;
        case 6:
        case 7:
            fuzzhost::processChecked(instance, data, 64);
            break;
        case 8:
            fuzzhost::checkedChunk(instance);
            break;
        default: {
            const std::string bytesIn = data.ConsumeRandomLengthString(64);
            require(fuzzhost::setChunkExact(instance, {bytesIn.begin(), bytesIn.end()},
                                            data.ConsumeBool()) == 0,
                    "effSetChunk did not answer 0");
        }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    // libFuzzer lends the bytes for the length of this call only, so the work on them has to be
    // finished before it returns.
    fuzzhost::onFreshThread([=] { runInput(bytes, size); });
    return 0;
}
