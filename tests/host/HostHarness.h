#pragma once

// What a host has in hand: the module file, its two entries, a callback, and descriptors.
// Nothing of the plug-in is linked in; every call goes through the descriptor.

#include "tests/support/GuardedBuffer.h"
#include "tests/support/HeapUse.h"
#include "tools/host/Module.h"
#include "tools/host/PluginInstance.h"
#include "vst/AEffect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hosttest {

using larkvane::host::Entry;

// The two exported entries of the built module, looked up once per process.
struct ModuleEntries {
    Entry vstPluginMain = nullptr;
    Entry main = nullptr;
    std::string error;
};
const ModuleEntries& moduleEntries();

// The host side of the callback: answers the version query with versionAnswer and counts every
// call, so a test can tell whether the plug-in spoke to its host.
struct HostLog {
    intptr_t versionAnswer = vst::kVstVersion;
    int calls = 0;
    int32_t lastOpcode = -1;
    const vst::AEffect* lastEffect = nullptr;
};
HostLog& hostLog();
intptr_t VST_CALLBACK recordingHost(vst::AEffect* effect, int32_t opcode, int32_t index,
                                    intptr_t value, void* ptr, float opt);

// One instance from an entry, through the one loader with the recording host, closed through
// effClose when the test is done with it. No effOpen is sent: the tests send it themselves.
class Instance : public larkvane::host::PluginInstance {
  public:
    explicit Instance(Entry entry = moduleEntries().vstPluginMain);

    // Two channels of frames through the 32-bit or the 64-bit entry, interleaved L, R.
    std::vector<float> processFloat(const std::vector<float>& interleaved) const;
    std::vector<double> processDouble(const std::vector<double>& interleaved) const;
};

// The first instance made on a fresh thread. Two of these start from the same random states, so
// even the dithered 32-bit outputs of the two can be compared bit for bit.
std::unique_ptr<Instance> createOnFreshThread(Entry entry = moduleEntries().vstPluginMain);

// A stereo test signal that never comes near silence, so the output depends on the settings and
// the memories only: interleaved L, R.
template <typename Sample> std::vector<Sample> testSignal(int frames, int seed);

using larkvane::test::GuardedBuffer;
using larkvane::test::heapInUse;

// The texts a fresh instance gives for the identity requests and its program name.
struct ExpectedText {
    int32_t opcode;
    const char* text;
};
constexpr ExpectedText kIdentityTexts[] = {{vst::effGetEffectName, "Larkvane"},
                                           {vst::effGetVendorString, "Moorwright"},
                                           {vst::effGetProductString, "Moorwright Larkvane"}};
constexpr ExpectedText kProgramNameText = {vst::effGetProgramName, "Default"};

} // namespace hosttest
