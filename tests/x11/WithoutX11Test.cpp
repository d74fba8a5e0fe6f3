// On a machine without libX11 (a render server reached over ssh, a container) every module
// still loads and renders, and an editor asked for is refused cleanly. Run with HideX11
// preloaded, and with an X display running, so the refusal is for the library alone.

#include "lv2/Lv2UiAbi.h"
#include "tests/support/XvfbServer.h"
#include "tools/host/FormatInstance.h"
#include "tools/host/FormatInstances.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using larkvane::host::FailurePolicy;
using larkvane::host::InstanceSetup;
using larkvane::host::openInstance;

// Finds the counter by name among the objects already loaded, so the test links without the
// preloaded library. A missing symbol gives -1, which SetUp can tell from a count of zero.
int hiddenAttempts() {
    using Count = int (*)();
    const auto count = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "larkvaneHiddenX11Attempts"));
    return count != nullptr ? count() : -1;
}

// Shares one X server across the suite and proves the conditions again before each test. A failed
// ASSERT in SetUp skips the test body, so a refusal is never credited to a missing libX11 when the
// library could in fact be opened.
class WithoutX11Test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = new larkvane::test::XvfbServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_GE(hiddenAttempts(), 0) << "HideX11 is not preloaded";
        ASSERT_EQ(dlopen("libX11.so.6", RTLD_NOW), nullptr) << "libX11 is not hidden";
        ASSERT_TRUE(server->running());
    }
    static larkvane::test::XvfbServer* server;
};

larkvane::test::XvfbServer* WithoutX11Test::server = nullptr;

TEST_F(WithoutX11Test, EveryModuleLoadsAndRenders) {
    for (const char* module : {LARKVANE_VST_MODULE, LARKVANE_VST3_MODULE, LARKVANE_CLAP_MODULE,
                               LARKVANE_LV2_BUNDLE, LARKVANE_LADSPA_MODULE}) {
        SCOPED_TRACE(module);
        auto instance = openInstance(module, InstanceSetup(), FailurePolicy::raise);
        constexpr uint32_t kFrames = 256;
        std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
        for (uint32_t i = 0; i < kFrames; ++i) {
            // A square wave with a period of 32 frames: 256 frames hold eight whole periods, so
            // repeated blocks join without a break.
            left[i] = right[i] = (i % 32 < 16) ? 0.5f : -0.5f;
        }
        const float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        double energy = 0.0;
        // The sum runs over 8 x 256 = 2048 frames, so a module whose first block is silent still
        // passes if sound follows.
        for (int block = 0; block < 8; ++block) {
            instance->process(inputs, outputs, kFrames);
            for (uint32_t i = 0; i < kFrames; ++i) {
                // Checked before the sum because an infinite sample would satisfy the test for
                // energy above zero.
                ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i]));
                energy += std::fabs(outLeft[i]) + std::fabs(outRight[i]);
            }
        }
        EXPECT_GT(energy, 0.0) << "no sound came out";
    }
}

TEST_F(WithoutX11Test, TheVstEditorIsRefusedAndTheInstanceCarriesOn) {
    auto instance = openInstance(LARKVANE_VST_MODULE, InstanceSetup(), FailurePolicy::raise);
    // The cast to a reference throws if the module did not open as a VST2 instance, which fails
    // the test here.
    auto& vst = dynamic_cast<larkvane::host::Vst2FormatInstance&>(*instance).native();
    // Read right before the request and compared afterwards, since earlier opens may already have
    // raised the counter.
    const int before = hiddenAttempts();
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a window id in a pointer, never followed
    void* parent = reinterpret_cast<void*>(uintptr_t{0x200001});
    EXPECT_EQ(vst.dispatch(vst::effEditOpen, 0, 0, parent), 0);
    EXPECT_GT(hiddenAttempts(), before) << "the editor never asked for libX11";
    // After the refused open the instance must still answer idle, close and the size query, with
    // no editor window behind them.
    EXPECT_EQ(vst.dispatch(vst::effEditIdle), 0);
    EXPECT_EQ(vst.dispatch(vst::effEditClose), 1);
    vst::ERect* rect = nullptr;
    EXPECT_EQ(vst.dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 720);
}

TEST_F(WithoutX11Test, TheLv2UiIsRefused) {
    // RTLD_NOW binds every function during the load, so a symbol that nothing provides fails here
    // and not at a later call.
    void* ui = dlopen(LARKVANE_LV2_UI_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(ui, nullptr) << dlerror();
    using Entry = const larkvane::lv2ui::Descriptor* (*)(uint32_t);
    const auto entry = reinterpret_cast<Entry>(dlsym(ui, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    const larkvane::lv2ui::Descriptor* descriptor = entry(0);
    ASSERT_NE(descriptor, nullptr);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the window id in the feature
    LV2_Feature parent = {larkvane::lv2ui::kParentFeature, reinterpret_cast<void*>(0x200001)};
    // The null pointer ends the list; LV2 passes no count of features.
    const LV2_Feature* features[] = {&parent, nullptr};
    larkvane::lv2ui::Widget widget = nullptr;
    const int before = hiddenAttempts();
    EXPECT_EQ(descriptor->instantiate(descriptor, "urn:moorwright:larkvane", "", nullptr, nullptr,
                                      &widget, features),
              nullptr);
    // The counter must rise as well, so a refusal on some other ground does not pass for a missing
    // libX11.
    EXPECT_GT(hiddenAttempts(), before);
    EXPECT_EQ(widget, nullptr);
    dlclose(ui);
}

} // namespace
