#pragma once

// Our own declarations of the VST 3 interface, from its binary layout: the basic types, result
// codes, interface identifiers and the root interface every other one starts with.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32) && !defined(_WIN64)
#define VST3_API __stdcall
#else
#define VST3_API
#endif

namespace vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using TChar = char16_t;
using TUID = char[16];
using FIDString = const char*;
using String128 = TChar[128];
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;

#if defined(_WIN32)
// COM's HRESULT values.
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
#else
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
constexpr tresult kNoInterface = -1;
#endif

// An identifier's sixteen bytes as this platform lays out the four words it is written as:
// each word big-endian on Linux; COM's GUID order on Windows.
using Uid = std::array<uint8_t, 16>;

constexpr Uid makeUid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    Uid id{};
    const uint32_t words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b) {
            id[4 * w + b] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
        }
    }
#if defined(_WIN32)
    // Data1 little-endian, Data2 and Data3 each little-endian, Data4 as written.
    const Uid plain = id;
    id[0] = plain[3];
    id[1] = plain[2];
    id[2] = plain[1];
    id[3] = plain[0];
    id[4] = plain[5];
    id[5] = plain[4];
    id[6] = plain[7];
    id[7] = plain[6];
#endif
    return id;
}

inline bool sameUid(const void* bytes, const Uid& id) {
    return bytes != nullptr && std::memcmp(bytes, id.data(), id.size()) == 0;
}

class FUnknown {
  public:
    virtual tresult VST3_API queryInterface(const TUID iid, void** object) = 0;
    virtual uint32_t VST3_API addRef() = 0;
    virtual uint32_t VST3_API release() = 0;

  protected:
    ~FUnknown() = default;
};

constexpr Uid kFUnknownIid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

} // namespace vst3
