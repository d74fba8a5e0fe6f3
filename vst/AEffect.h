/*
 * Fixes the memory layout and the numbers that a plug-in and its host share across a binary
 * boundary. The plug-in fills an AEffect with data and function pointers; the host sends
 * EffectOpcode requests through its dispatcher, and the plug-in sends HostOpcode requests through
 * the audioMasterCallback. The two sides are built separately, so the compiler cannot notice a
 * disagreement between them. The assertions below pin the layout for each pointer width.
 */
#pragma once

// The VST 2.4 binary interface as hosts expect it: the descriptor, the function types and the
// numbers of the requests and flags. Written from the published layout; no vendor header used.

#include "core/FourCharCode.h"

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the calling convention is a compiler setting, and a mismatch between the two
// sides would corrupt the stack, so it is spelled out here. Elsewhere the platform's default is
// used.
#define VST_CALLBACK __cdecl
#else
#define VST_CALLBACK
#endif

namespace vst {

// Declared ahead because the function types take a pointer to the descriptor, while the descriptor
// itself has fields of those types.
struct AEffect;

using audioMasterCallback = intptr_t(VST_CALLBACK*)(AEffect* effect, int32_t opcode, int32_t index,
                                                    intptr_t value, void* ptr, float opt);
using DispatcherProc = intptr_t(VST_CALLBACK*)(AEffect* effect, int32_t opcode, int32_t index,
                                               intptr_t value, void* ptr, float opt);
using ProcessProc = void(VST_CALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                        int32_t sampleFrames);
using ProcessDoubleProc = void(VST_CALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                              int32_t sampleFrames);
using SetParameterProc = void(VST_CALLBACK*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float(VST_CALLBACK*)(AEffect* effect, int32_t index);

// The host reads these fields by offset, so their order, widths and padding are part of the
// interface: nothing may be inserted, reordered or given a virtual function. Natural alignment is
// relied on; with 64-bit pointers four bytes of padding follow both magic and flags, which puts
// dispatcher at 8 and resvd1 at 64.
struct AEffect {
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process;
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    // Both reserved fields are as wide as a pointer, so they take 16 bytes in a 64-bit build and 8
    // in a 32-bit one.
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    // AudioEffect stores its own address here, which lets a function that receives only the
    // descriptor find its object.
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    // Fills the descriptor up to its full size: 136 + 56 = 192 bytes with 64-bit pointers, 88 + 56
    // = 144 with 32-bit ones.
    char future[56];
};

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// A failure here means that the struct or the packing in force has changed; the expected numbers
// are the interface and must not be adjusted to suit the struct.
static_assert(sizeof(AEffect) == 192, "AEffect size");
static_assert(offsetof(AEffect, magic) == 0, "magic");
static_assert(offsetof(AEffect, dispatcher) == 8, "dispatcher");
static_assert(offsetof(AEffect, process) == 16, "process");
static_assert(offsetof(AEffect, setParameter) == 24, "setParameter");
static_assert(offsetof(AEffect, getParameter) == 32, "getParameter");
static_assert(offsetof(AEffect, numPrograms) == 40, "numPrograms");
static_assert(offsetof(AEffect, numParams) == 44, "numParams");
static_assert(offsetof(AEffect, numInputs) == 48, "numInputs");
static_assert(offsetof(AEffect, numOutputs) == 52, "numOutputs");
static_assert(offsetof(AEffect, flags) == 56, "flags");
static_assert(offsetof(AEffect, resvd1) == 64, "resvd1");
static_assert(offsetof(AEffect, resvd2) == 72, "resvd2");
static_assert(offsetof(AEffect, initialDelay) == 80, "initialDelay");
static_assert(offsetof(AEffect, realQualities) == 84, "realQualities");
static_assert(offsetof(AEffect, offQualities) == 88, "offQualities");
static_assert(offsetof(AEffect, ioRatio) == 92, "ioRatio");
static_assert(offsetof(AEffect, object) == 96, "object");
static_assert(offsetof(AEffect, user) == 104, "user");
static_assert(offsetof(AEffect, uniqueID) == 112, "uniqueID");
static_assert(offsetof(AEffect, version) == 116, "version");
static_assert(offsetof(AEffect, processReplacing) == 120, "processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "processDoubleReplacing");
static_assert(offsetof(AEffect, future) == 136, "future");
#elif UINTPTR_MAX == 0xFFFFFFFFu
// With 4-byte pointers every field is 4 bytes wide up to future, so the offsets rise in steps of 4
// without padding.
static_assert(sizeof(AEffect) == 144, "AEffect size");
static_assert(offsetof(AEffect, magic) == 0, "magic");
static_assert(offsetof(AEffect, dispatcher) == 4, "dispatcher");
static_assert(offsetof(AEffect, process) == 8, "process");
static_assert(offsetof(AEffect, setParameter) == 12, "setParameter");
static_assert(offsetof(AEffect, getParameter) == 16, "getParameter");
static_assert(offsetof(AEffect, numPrograms) == 20, "numPrograms");
static_assert(offsetof(AEffect, numParams) == 24, "numParams");
static_assert(offsetof(AEffect, numInputs) == 28, "numInputs");
static_assert(offsetof(AEffect, numOutputs) == 32, "numOutputs");
static_assert(offsetof(AEffect, flags) == 36, "flags");
static_assert(offsetof(AEffect, resvd1) == 40, "resvd1");
static_assert(offsetof(AEffect, resvd2) == 44, "resvd2");
static_assert(offsetof(AEffect, initialDelay) == 48, "initialDelay");
static_assert(offsetof(AEffect, realQualities) == 52, "realQualities");
static_assert(offsetof(AEffect, offQualities) == 56, "offQualities");
static_assert(offsetof(AEffect, ioRatio) == 60, "ioRatio");
static_assert(offsetof(AEffect, object) == 64, "object");
static_assert(offsetof(AEffect, user) == 68, "user");
static_assert(offsetof(AEffect, uniqueID) == 72, "uniqueID");
static_assert(offsetof(AEffect, version) == 76, "version");
static_assert(offsetof(AEffect, processReplacing) == 80, "processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == 84, "processDoubleReplacing");
static_assert(offsetof(AEffect, future) == 88, "future");
#else
#error "the descriptor layout is known for 32-bit and 64-bit pointers only"
#endif

using larkvane::fourCharCode;

// The AudioEffect constructor puts this in the descriptor's magic field.
constexpr int32_t kEffectMagic = fourCharCode('V', 's', 't', 'P');
constexpr int32_t kIdentifyAnswer = fourCharCode('N', 'v', 'E', 'f');
// The version in decimal digits: 2.4 is written 2400.
constexpr int32_t kVstVersion = 2400;

// Each flag is a single bit of AEffect::flags, so they combine by or: an editor (1) with replacing
// processing (16) gives 17.
enum EffectFlags : int32_t {
    effFlagsHasEditor = 1,
    effFlagsCanReplacing = 16,
    effFlagsProgramChunks = 32,
    effFlagsIsSynth = 256,
    effFlagsNoSoundInStop = 512,
    effFlagsCanDoubleReplacing = 4096,
};

// Requests from the host to the plug-in. The numbers have gaps, such as 8 to 10 and 19 to 22, so
// each is written out; leaving one to the compiler's counting could shift it.
enum EffectOpcode : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    // Switches processing on or off, whatever the name suggests: a non-zero value resumes, zero
    // suspends.
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Requests in the other direction, numbered independently: 15 is effEditClose to the plug-in but
// audioMasterSizeWindow to the host. Both enums convert to int32_t and both function types have
// the same signature, so the compiler does not catch a mix-up.
enum HostOpcode : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    // AudioEffect::sizeWindow sends the width as index and the height as value.
    audioMasterSizeWindow = 15,
    audioMasterUpdateDisplay = 42,
    // Begin and end bracket the audioMasterAutomate calls of one gesture, so a host can treat them
    // as one edit.
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// The editor's rectangle, as effEditGetRect hands it over (by the address of one the plug-in
// keeps).
struct ERect {
    // The vertical edge comes first in each pair: the width is right - left, the height bottom -
    // top.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
// Four 16-bit fields without padding.
static_assert(sizeof(ERect) == 8, "ERect size");

enum PlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
};

// Text limits in characters, not counting the terminating zero.
constexpr std::size_t kMaxParamStrLen = 8;
// A buffer needs one byte more than the limit: 25 for a program name.
constexpr std::size_t kMaxProgNameLen = 24;
constexpr std::size_t kMaxEffectNameLen = 32;
constexpr std::size_t kMaxVendorStrLen = 64;
constexpr std::size_t kMaxProductStrLen = 64;

} // namespace vst
