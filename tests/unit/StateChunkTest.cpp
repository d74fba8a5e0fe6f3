/*
 * Pins down how a VST instance saves and restores its settings as a 40-byte chunk, four bytes per
 * parameter, least significant byte first. Saving copies the values as they stand, and the clamp
 * to 0 to 1 comes on restore. The tests build chunks from the fresh instance's bytes or from a
 * live instance, overwrite a slot where needed, hand them to setChunk and read the result back
 * through getParameter. Values are compared as bit patterns, so a lost zero sign or a last-place
 * change fails.
 */
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "tests/support/EngineRuns.h"
#include "tests/support/VstInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace larkvane {
namespace {

using test::bitsOf;
using test::floatFromBits;

// Literal bytes, not built from kParameterTable, so a changed default, slot order or byte order
// shows up as a mismatch.
constexpr uint8_t kFreshChunk[kChunkSize] = {
    0x9A, 0x99, 0x19, 0x3F, 0xCD, 0xCC, 0x4C, 0x3F, 0x33, 0x33, 0x33, 0x3F, 0x00, 0x00,
    0x00, 0x3F, 0x33, 0x33, 0x33, 0x3F, 0xCD, 0xCC, 0xCC, 0x3E, 0xCD, 0xCC, 0x4C, 0x3F,
    0xCD, 0xCC, 0xCC, 0x3E, 0xCD, 0xCC, 0x4C, 0x3F, 0xCD, 0xCC, 0x4C, 0x3F,
};

// Copies the bytes out, so the result stays as it was whatever later requests do to the instance's
// buffer.
std::vector<uint8_t> chunkOf(Larkvane& fx, bool preset = false) {
    void* data = nullptr;
    const int32_t size = fx.getChunk(&data, preset);
    EXPECT_EQ(size, static_cast<int32_t>(kChunkSize));
    EXPECT_NE(data, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Puts the raw bits into the chunk without going through setParameter, so NaN and out-of-range
// values reach the restore as sent. Shifting makes the layout independent of the machine's byte
// order: 0.125f is 0x3E000000 and is written as 00 00 00 3E.
void putLittleEndian(std::vector<uint8_t>& chunk, int slot, float value) {
    const uint32_t b = bitsOf(value);
    for (int i = 0; i < 4; ++i) {
        chunk[4 * slot + i] = static_cast<uint8_t>(b >> (8 * i));
    }
}

// Bits rather than floats, because -0.0f == 0.0f would hide a lost sign and a NaN would never
// equal itself.
std::vector<uint32_t> parameterBits(Larkvane& fx) {
    std::vector<uint32_t> bits;
    bits.reserve(kParameterCount);
    for (int i = 0; i < kParameterCount; ++i) {
        bits.push_back(bitsOf(fx.getParameter(i)));
    }
    return bits;
}

TEST(StateChunk, FreshInstanceGivesTheDefaultBytesWhateverThePresetFlag) {
    auto fx = test::makeInstance();
    const std::vector<uint8_t> expected(kFreshChunk, kFreshChunk + kChunkSize);
    EXPECT_EQ(chunkOf(*fx, false), expected);
    EXPECT_EQ(chunkOf(*fx, true), expected);
}

TEST(StateChunk, BufferStaysValidAndUnchangedUntilTheNextRequest) {
    auto fx = test::makeInstance();
    void* data = nullptr;
    fx->getChunk(&data, false);
    // The change must not show through the pointer already handed out; it appears once the next
    // getChunk call has filled the buffer again.
    fx->setParameter(kOutput, 0.25f);
    EXPECT_EQ(std::memcmp(data, kFreshChunk, kChunkSize), 0);
    const std::vector<uint8_t> again = chunkOf(*fx);
    // Slot 9 starts at byte 4 * 9 = 36. The cast keeps the top byte's shift in unsigned
    // arithmetic.
    EXPECT_EQ(bitsOf(floatFromBits(again[36] | again[37] << 8 | again[38] << 16 |
                                   static_cast<uint32_t>(again[39]) << 24)),
              bitsOf(0.25f));
}

TEST(StateChunk, CarriesUnclampedValuesAndClampsThemOnRestore) {
    auto fx = test::makeInstance();
    // 1.5f is 0x3FC00000, so slot 3, bytes 12 to 15, must read 00 00 C0 3F: the save has not
    // clamped it.
    fx->setParameter(kMid, 1.5f);
    std::vector<uint8_t> chunk = chunkOf(*fx);
    EXPECT_EQ(chunk[12], 0x00);
    EXPECT_EQ(chunk[13], 0x00);
    EXPECT_EQ(chunk[14], 0xC0);
    EXPECT_EQ(chunk[15], 0x3F);
    EXPECT_EQ(fx->setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), false), 0);
    EXPECT_EQ(bitsOf(fx->getParameter(kMid)), bitsOf(1.0f));
}

// One float placed raw in a chunk and the exact bits getParameter must give after the restore. The
// two zeros differ: -0.0f is not below zero and keeps its sign bit, while -1e-45f is below zero
// and becomes +0.0.
struct RestoreCase {
    float sent;
    uint32_t storedBits;
};

// Below zero gives 0.0, above one gives 1.0, everything else comes back bit for bit; NaN is 0.0.
const RestoreCase kRestoreCases[] = {
    {-0.25f, 0x00000000},
    {2.0f, 0x3F800000},
    {0.3f, 0x3E99999A},
    {-0.0f, 0x80000000},
    {0.0f, 0x00000000},
    {1.0f, 0x3F800000},
    {1e-45f, 0x00000001},
    {-1e-45f, 0x00000000},
    {0.99999994f, 0x3F7FFFFF},
    {1.0000001f, 0x3F800000},
    {std::numeric_limits<float>::infinity(), 0x3F800000},
    {-std::numeric_limits<float>::infinity(), 0x00000000},
    {std::numeric_limits<float>::quiet_NaN(), 0x00000000},
    {-std::numeric_limits<float>::quiet_NaN(), 0x00000000},
    {floatFromBits(0x7F800001), 0x00000000}, // a signalling NaN
};

TEST(StateChunk, RestoreClampsEachSlot) {
    for (int slot = 0; slot < kParameterCount; ++slot) {
        for (const RestoreCase& c : kRestoreCases) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " value " << c.sent);
            auto fx = test::makeInstance();
            std::vector<uint8_t> chunk(kFreshChunk, kFreshChunk + kChunkSize);
            putLittleEndian(chunk, slot, c.sent);
            // Even slots pass the preset flag as true and odd ones as false, so the clamp is
            // checked under both.
            EXPECT_EQ(fx->setChunk(chunk.data(), kChunkSize, slot % 2 == 0), 0);
            const std::vector<uint32_t> bits = parameterBits(*fx);
            for (int i = 0; i < kParameterCount; ++i) {
                // The other slots must still hold their defaults, which catches a value landing in
                // a neighbouring slot.
                const uint32_t expected =
                    i == slot ? c.storedBits : bitsOf(kParameterTable[i].defaultValue);
                EXPECT_EQ(bits[i], expected) << "parameter " << i;
            }
        }
    }
}

TEST(StateChunk, RoundTripRestoresEveryValueAndLeavesTheProgramName) {
    auto source = test::makeInstance();
    // All lie within 0 to 1, so the clamp has nothing to change and each must return bit for bit,
    // including -0.0f and the tiny 1e-30f.
    const float values[kParameterCount] = {0.0f,   1.0f, 0.3f,  0.123456f, -0.0f,
                                           1e-30f, 0.5f, 0.99f, 0.01f,     0.7f};
    for (int i = 0; i < kParameterCount; ++i) {
        source->setParameter(i, values[i]);
    }
    std::vector<uint8_t> chunk = chunkOf(*source);

    auto target = test::makeInstance();
    char name[] = "Kept";
    target->setProgramName(name);
    EXPECT_EQ(target->setChunk(chunk.data(), kChunkSize, true), 0);
    for (int i = 0; i < kParameterCount; ++i) {
        EXPECT_EQ(bitsOf(target->getParameter(i)), bitsOf(values[i])) << i;
    }
    char text[vst::kMaxProgNameLen + 1];
    target->getProgramName(text);
    EXPECT_STREQ(text, "Kept");
}

TEST(StateChunk, LongerChunkRestoresFromItsFirst40Bytes) {
    auto fx = test::makeInstance();
    std::vector<uint8_t> chunk(kFreshChunk, kFreshChunk + kChunkSize);
    putLittleEndian(chunk, kSpeed, 0.125f);
    chunk.resize(64, 0xFF); // trailing NaN-looking bytes must not matter
    EXPECT_EQ(fx->setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), false), 0);
    EXPECT_EQ(bitsOf(fx->getParameter(kSpeed)), bitsOf(0.125f));
    // Output is the last slot, right before the 0xFF filler, so a read running past byte 39 would
    // show here.
    EXPECT_EQ(bitsOf(fx->getParameter(kOutput)), bitsOf(0.8f));
}

// A truncated or missing chunk is a corrupt one: nothing changes and nothing past its end is read
// (the short data sits at the end of its own heap block, so the sanitizer build would notice).
TEST(StateChunk, ShortOrNullChunkChangesNothing) {
    auto fx = test::makeInstance();
    // Moved off its default, so a refused chunk that reset the parameters would be noticed too.
    fx->setParameter(kHigh, 0.25f);
    const std::vector<uint32_t> before = parameterBits(*fx);
    constexpr auto kWhole = static_cast<int32_t>(kChunkSize);
    // Negative sizes matter because a plain conversion to an unsigned size would turn -1 into a
    // huge length that passes as a long enough chunk.
    const int32_t sizes[] = {0, 1, 4, kWhole - 4, kWhole - 1, -1, -kWhole, INT32_MIN};
    for (const int32_t size : sizes) {
        SCOPED_TRACE(size);
        // Zero and negative sizes still get a one-byte block, so the pointer is valid and the size
        // alone must cause the refusal.
        const std::size_t held = size > 0 ? static_cast<std::size_t>(size) : 1;
        std::unique_ptr<uint8_t[]> data(new uint8_t[held]);
        std::memset(data.get(), 0x00, held);
        // The return is 0 for refused and accepted chunks alike, so only the parameter values tell
        // whether a restore took place.
        EXPECT_EQ(fx->setChunk(data.get(), size, false), 0);
        EXPECT_EQ(parameterBits(*fx), before);
    }
    std::vector<uint8_t> zeros(kChunkSize, 0);
    EXPECT_EQ(fx->setChunk(nullptr, kChunkSize, false), 0);
    EXPECT_EQ(parameterBits(*fx), before);
    // The same zero content at full length is accepted, which shows that the refusals above came
    // from the size or the null pointer.
    EXPECT_EQ(fx->setChunk(zeros.data(), kChunkSize, false), 0);
    EXPECT_EQ(bitsOf(fx->getParameter(kHigh)), 0u);
}

#if defined(__x86_64__)
// Hosts may restore state on a thread that treats subnormals as zero: the clamp still goes by
// the value that was sent.
TEST(StateChunk, RestoreClampDoesNotDependOnTheThreadsFloatingPointMode) {
    const unsigned int saved = _mm_getcsr();
    for (const RestoreCase& c : kRestoreCases) {
        auto fx = test::makeInstance();
        std::vector<uint8_t> chunk(kFreshChunk, kFreshChunk + kChunkSize);
        // With denormals read as zero, a plain float comparison would not see -1e-45f as below
        // zero, and its bits 0x80000001 would survive the clamp.
        putLittleEndian(chunk, kLow, c.sent);
        const unsigned int hostMode = saved | 0x8040u; // flush-to-zero and denormals-are-zero
        _mm_setcsr(hostMode);
        fx->setChunk(chunk.data(), kChunkSize, false);
        const unsigned int after = _mm_getcsr();
        // The saved mode goes back before any check runs, so a failing expectation cannot leave
        // the thread in the host's mode.
        _mm_setcsr(saved);
        EXPECT_EQ(bitsOf(fx->getParameter(kLow)), c.storedBits) << c.sent;
        // The host gets its own mode back (the control bits; the flags only ever collect).
        EXPECT_EQ(after & ~0x3Fu, hostMode & ~0x3Fu) << c.sent;
    }
}
#endif

} // namespace
} // namespace larkvane
