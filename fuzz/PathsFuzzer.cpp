// The two-lane path against the plain one: two builds of the module, the same requests and
// audio to both, and every output bit must agree, on both sample types, through every setting,
// rate and layout the input asks for. The plain build is the reference the two-lane path is held
// to.

#include "FuzzHost.h"
#include "FuzzValues.h"
#include "ProcessCheck.h"

namespace {

constexpr float kRates[] = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 384000.0f, 0.0f};

float anyRate(FuzzedDataProvider& data) {
    return data.ConsumeBool() ? data.PickValueInArray(kRates) : fuzzhost::anyFloat(data);
}

void runInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const fuzzhost::Instance twoLane;
    const fuzzhost::Instance plain(fuzzhost::plainModuleEntry());
    const fuzzhost::Instance* both[] = {&twoLane, &plain};
    const float rate = anyRate(data);
    for (const fuzzhost::Instance* instance : both) {
        instance->dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate);
    }
    for (int block = 0; block < 12 && data.remaining_bytes() > 0; ++block) {
        if (data.ConsumeBool()) {
            const int32_t index = fuzzhost::anyIndex(data);
            const float value = fuzzhost::anyFloat(data);
            for (const fuzzhost::Instance* instance : both) {
                instance->effect()->setParameter(instance->effect(), index, value);
            }
        }
        fuzzhost::processBothChecked(twoLane, plain, data, 512);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    fuzzhost::onFreshThread([=] { runInput(bytes, size); });
    return 0;
}
