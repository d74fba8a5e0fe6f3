// Audio as a host may send it: any sample bits, any frame count, in place or crosswise, on both
// paths, at any sample rate and with any parameter values, block after block on one instance.

#include "FuzzHost.h"
#include "FuzzValues.h"
#include "ProcessCheck.h"
#include "dsp/ParameterIndex.h"

namespace {

// Rates a host may announce, from the usual to the absurd.
constexpr float kRates[] = {8000.0f,  11025.0f, 22050.0f,  24000.0f,  44100.0f,
                            48000.0f, 96000.0f, 192000.0f, 384000.0f, 768000.0f,
                            1.0f,     1e30f,    -44100.0f, 0.0f};

float anyRate(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return fuzzhost::anyFloat(data);
    case 1:
        return data.ConsumeFloatingPointInRange(1.0f, 1e6f);
    default:
        return data.PickValueInArray(kRates);
    }
}

void runInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const fuzzhost::Instance instance;
    vst::AEffect* e = instance.effect();
    instance.dispatch(vst::effSetSampleRate, 0, 0, nullptr, anyRate(data));
    instance.dispatch(vst::effMainsChanged, 0, 1);
    for (int32_t index = 0; index < larkvane::kParameterCount; ++index) {
        if (data.ConsumeBool()) {
            e->setParameter(e, index, fuzzhost::anyFloat(data));
        }
    }
    for (int block = 0; block < 12 && data.remaining_bytes() > 0; ++block) {
        switch (data.ConsumeIntegralInRange(0, 7)) {
        case 0:
            e->setParameter(e, fuzzhost::anyIndex(data), fuzzhost::anyFloat(data));
            break;
        case 1:
            instance.dispatch(vst::effSetSampleRate, 0, 0, nullptr, anyRate(data));
            break;
        default:
            break;
        }
        fuzzhost::processChecked(instance, data, 512);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    fuzzhost::onFreshThread([=] { runInput(bytes, size); });
    return 0;
}
