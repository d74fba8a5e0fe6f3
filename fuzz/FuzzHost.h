#pragma once

// The host side of every fuzz target: the module is loaded like a DAW loads it and each call goes
// through the descriptor. A broken invariant aborts with a message, which libFuzzer reports as a
// crash and keeps the input that caused it.

#include "vst/AEffect.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzhost {

[[noreturn]] void fail(const char* what);
inline void require(bool condition, const char* what) {
    if (!condition) {
        fail(what);
    }
}

using Entry = vst::AEffect* (*)(vst::audioMasterCallback);

// VSTPluginMain of the module under test, and of the same module built without the two-lane path.
Entry moduleEntry();
Entry plainModuleEntry();

// A new instance from a module's VSTPluginMain, closed through effClose (which must answer 1).
class Instance {
  public:
    explicit Instance(Entry entry = moduleEntry());
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    vst::AEffect* effect() const { return effect_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;
    // Sends effClose as a host does and opens a fresh instance in its place.
    void reopen();

  private:
    Entry entry_;
    vst::AEffect* effect_;
};

// Values hosts really send, most of which no test would think of.
float interestingFloat(FuzzedDataProvider& data);
double interestingDouble(FuzzedDataProvider& data);
float anyFloat(FuzzedDataProvider& data);
int32_t anyIndex(FuzzedDataProvider& data);

// A processing call with the host's floating-point mode, buffers laid out as the input says and
// every invariant of the call checked: finite outputs, nothing written outside the frames, the
// inputs left alone when they are not also outputs, the mode handed back unchanged.
void processChecked(const Instance& instance, FuzzedDataProvider& data, int32_t maxFrames);

// The same call on two instances, which must write the same bits.
void processBothChecked(const Instance& a, const Instance& b, FuzzedDataProvider& data,
                        int32_t maxFrames);

// getChunk answers 40, the bytes restore into a second instance, and that one gives the same 40
// bytes back. Returns the chunk.
std::vector<uint8_t> checkedChunk(const Instance& instance);

// setChunk with the bytes in a heap block of exactly the size the host states.
intptr_t setChunkExact(const Instance& instance, const std::vector<uint8_t>& bytes, bool isPreset);

// The same with the size the host states, which may be negative or wider than 32 bits; the block
// holds exactly that many bytes (none for a negative size), the first of them from bytes.
intptr_t setChunkDeclared(const Instance& instance, const std::vector<uint8_t>& bytes,
                          intptr_t declaredSize, bool isPreset);

} // namespace fuzzhost
