// Hosts create and close instances all session long: scanning, undo, duplicating tracks. Ten
// thousand lives through the exported entry must leave nothing behind; CI runs this binary under
// valgrind memcheck, which fails on any leak or stray access.

#include "ModuleInstance.h"
#include "dsp/ParameterIndex.h"
#include "tests/support/HeapUse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using robust::ModuleInstance;
using robust::StereoBuffer;

void processALittle(const ModuleInstance& plugin, int life) {
    StereoBuffer<float> inF(64), outF(64);
    StereoBuffer<double> inD(64), outD(64);
    for (int32_t i = 0; i < 64; ++i) {
        inF.left[i] = static_cast<float>(std::sin(0.1 * (i + life)));
        inF.right[i] = -inF.left[i];
        inD.left[i] = inF.right[i];
        inD.right[i] = inF.left[i];
    }
    plugin.process(inF.channels(), outF.channels(), 64);
    plugin.process(inD.channels(), outD.channels(), 64);
}

using larkvane::test::heapInUse;

TEST(InstanceLifecycle, TenThousandInstancesComeAndGoThroughTheEntry) {
    // Warm the loader and the runtime once, so the baseline holds only what stays for good.
    {
        const ModuleInstance warmUp;
        processALittle(warmUp, 0);
        (void)warmUp.chunk();
    }
    const std::size_t before = heapInUse();
    for (int life = 0; life < 10000; ++life) {
        const ModuleInstance plugin;
        if (life % 100 == 0) {
            plugin.setParameter(life % larkvane::kParameterCount, 0.3f);
            processALittle(plugin, life);
            (void)plugin.chunk();
        }
    }
    // Zero under valgrind and the sanitizers, which keep their own heaps; exact with glibc.
    EXPECT_EQ(heapInUse(), before);
}

void openSixteenCloseOutOfOrder(int round) {
    std::vector<std::unique_ptr<ModuleInstance>> open;
    open.reserve(16);
    for (int i = 0; i < 16; ++i) {
        open.push_back(std::make_unique<ModuleInstance>());
    }
    processALittle(*open[static_cast<std::size_t>(round % 16)], round);
    for (std::size_t i = 0; i < open.size(); i += 2) {
        open[i].reset(); // every other one first, the rest when the vector goes
    }
}

TEST(InstanceLifecycle, InstancesClosedInAnotherOrderThanOpened) {
    openSixteenCloseOutOfOrder(0); // the allocator's first-time growth, as above
    const std::size_t before = heapInUse();
    for (int round = 1; round < 50; ++round) {
        openSixteenCloseOutOfOrder(round);
    }
    EXPECT_EQ(heapInUse(), before);
}

TEST(InstanceLifecycle, CloseAnswersOneAndTheEntryRefusesAHostWithoutAVersion) {
    const robust::Entry entry = robust::moduleEntry();
    vst::AEffect* effect = entry([](vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*,
                                    float) -> intptr_t { return opcode == 1 ? 2400 : 0; });
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f), 1);
    const std::size_t before = heapInUse();
    EXPECT_EQ(entry([](vst::AEffect*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t {
                  return 0;
              }),
              nullptr);
    EXPECT_EQ(heapInUse(), before) << "a refused instance left memory behind";
}

} // namespace
