// What every format binding relies on in the plug-in core, beyond what the VST instance shows.

#include "core/PluginCore.h"
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "tests/support/EngineRuns.h"
#include "tests/support/VstInstance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace larkvane {
namespace {

using test::bitsOf;

// The seeds come from the constructing thread's generator, two draws per instance and nothing
// else: a core alone and one inside the VST instance take the same turns.
TEST(PluginCore, EachInstanceTakesTwoSeedDrawsOnItsThread) {
    std::thread worker([] {
        const PluginCore alone;
        const auto wrapped = test::makeInstance();
        EXPECT_EQ(alone.engineState().rngL, 4294967255u);
        EXPECT_EQ(alone.engineState().rngR, 4294948829u);
        EXPECT_EQ(wrapped->engineState().rngL, 4294960962u);
        EXPECT_EQ(wrapped->engineState().rngR, 4294940796u);
    });
    worker.join();
}

TEST(PluginCore, ChunkRestoreSaysWhetherItTookPlace) {
    struct SizeCase {
        std::size_t size;
        bool restored;
    };
    const SizeCase cases[] = {{0, false},
                              {1, false},
                              {kChunkSize - 1, false},
                              {kChunkSize, true},
                              {kChunkSize + 1, true},
                              {SIZE_MAX, true}};
    PluginCore source;
    source.setParameter(kMid, 0.25f);
    const std::vector<uint8_t> chunk(source.getChunk(), source.getChunk() + kChunkSize);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.size);
        PluginCore core;
        EXPECT_EQ(core.setChunk(chunk.data(), c.size), c.restored);
        EXPECT_EQ(bitsOf(core.getParameter(kMid)), bitsOf(c.restored ? 0.25f : 0.5f));
    }
    PluginCore core;
    EXPECT_FALSE(core.setChunk(nullptr, kChunkSize));
}

TEST(PluginCore, ProgramNameIsCutAndANullNameIsEmpty) {
    PluginCore core;
    EXPECT_STREQ(core.programName(), "Default");
    const std::string longName = "abcdefghijklmnopqrstuvwxyz0123";
    core.setProgramName(longName.c_str());
    EXPECT_EQ(core.programName(), longName.substr(0, kProgramNameLength));
    core.setProgramName(nullptr);
    EXPECT_STREQ(core.programName(), "");
}

} // namespace
} // namespace larkvane
