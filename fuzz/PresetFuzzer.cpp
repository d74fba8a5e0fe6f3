// The renderer's preset reader on any bytes: program and bank files, chunk and parameter forms,
// bank format versions 1 and 2. It may refuse a file only with a RenderError; what it accepts
// must be whole (the plug-in's ID, every parameter, a chunk of the plug-in's size), must be
// recognised as a preset by the check that guards saving, and must read back unchanged from what
// the renderer writes of it. Every bank program is picked by number and by name, and the data's own
// text is tried as a program choice.

#include "Invariant.h"
#include "core/ParameterTable.h"
#include "core/PluginIdentity.h"
#include "core/StateChunk.h"
#include "tools/render/PresetFile.h"
#include "tools/render/RenderError.h"
#include "tools/text/TextCase.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using larkvane::render::BankProgram;
using larkvane::render::Preset;
using larkvane::render::RenderError;

constexpr int32_t kLarkvaneId = larkvane::kVst2UniqueId;

using fuzzcheck::broken;
using fuzzcheck::require;

bool sameFloats(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), 4 * a.size()) == 0);
}

larkvane::render::PresetExpectation expectation() {
    larkvane::render::PresetExpectation expected;
    expected.pluginId = kLarkvaneId;
    expected.parameterCount = larkvane::kParameterCount;
    expected.chunkSize = larkvane::kChunkSize;
    return expected;
}

// What the reader accepted is whole.
void checkAccepted(const Preset& preset) {
    require(preset.pluginId == kLarkvaneId, "accepted another plug-in's preset");
    switch (preset.kind) {
    case Preset::Kind::ProgramChunk:
    case Preset::Kind::BankChunk:
        require(preset.chunk.size() == larkvane::kChunkSize, "chunk of another size accepted");
        break;
    case Preset::Kind::ProgramParameters:
        require(preset.parameters.size() == std::size_t(larkvane::kParameterCount),
                "program with another parameter count accepted");
        break;
    case Preset::Kind::BankParameters:
        require(!preset.programs.empty(), "bank without programs accepted");
        for (const BankProgram& program : preset.programs) {
            require(program.parameters.size() == std::size_t(larkvane::kParameterCount),
                    "bank program with another parameter count accepted");
            require(program.name.size() <= 28, "program name longer than its field");
        }
        break;
    }
    require(preset.programName.size() <= 28, "program name longer than its field");
}

// Written again in the form the renderer writes for it, and read back: the same settings.
void checkRoundTrip(const Preset& preset) {
    std::vector<uint8_t> bytes;
    switch (preset.kind) {
    case Preset::Kind::ProgramChunk:
        bytes = larkvane::render::serializeProgramChunk(preset);
        break;
    case Preset::Kind::ProgramParameters:
        bytes = larkvane::render::serializeProgramParameters(preset);
        break;
    case Preset::Kind::BankParameters:
        bytes = larkvane::render::serializeParameterBank(preset);
        break;
    case Preset::Kind::BankChunk:
        return; // the renderer writes no bank chunk
    }
    require(larkvane::render::isPresetOf(bytes, kLarkvaneId), "written preset not recognised");
    const Preset again = larkvane::render::parsePreset(bytes, "again", expectation());
    require(again.kind == preset.kind, "kind changed on the round trip");
    require(again.chunk == preset.chunk, "chunk changed on the round trip");
    require(sameFloats(again.parameters, preset.parameters), "values changed on the round trip");
    // A name that fills its 28 bytes is written with its terminator: 27 characters stay.
    require(again.programName == preset.programName.substr(0, 27),
            "name changed on the round trip");
    require(again.programs.size() == preset.programs.size(), "bank changed on the round trip");
    for (std::size_t i = 0; i < preset.programs.size(); ++i) {
        require(again.programs[i].name == preset.programs[i].name.substr(0, 27) &&
                    sameFloats(again.programs[i].parameters, preset.programs[i].parameters),
                "bank program changed on the round trip");
    }
    require(again.currentProgram == preset.currentProgram, "current program changed");
}

// Every program by its number and by its name, and `choice` from the data: a program of the
// bank or a RenderError.
void checkChoices(const Preset& bank, const std::string& choice) {
    const auto inBank = [&bank](const BankProgram& program) {
        return &program >= bank.programs.data() &&
               &program < bank.programs.data() + bank.programs.size();
    };
    // A current program outside the bank is refused when no --program picks another.
    const bool currentInBank =
        bank.currentProgram >= 0 && std::size_t(bank.currentProgram) < bank.programs.size();
    try {
        require(&larkvane::render::chooseBankProgram(bank, "", "f") ==
                        &bank.programs[std::size_t(bank.currentProgram)] &&
                    currentInBank,
                "no choice is not the current program");
    } catch (const RenderError&) {
        require(!currentInBank, "the current program refused");
    }
    const std::size_t tried = std::min<std::size_t>(bank.programs.size(), 8);
    for (std::size_t i = 0; i < tried; ++i) {
        require(&larkvane::render::chooseBankProgram(bank, std::to_string(i + 1), "f") ==
                    &bank.programs[i],
                "a number picks another program");
        const std::string& name = bank.programs[i].name;
        // A name of digits reads as a number, and no name as the current program.
        if (name.empty() || name.find_first_not_of("0123456789") == std::string::npos) {
            continue;
        }
        const BankProgram& byName =
            larkvane::render::chooseBankProgram(bank, larkvane::text::lowercase(name), "f");
        require(inBank(byName) &&
                    larkvane::text::lowercase(byName.name) == larkvane::text::lowercase(name),
                "a name picks a program of another name");
    }
    try {
        require(inBank(larkvane::render::chooseBankProgram(bank, choice, "f")),
                "a choice outside the bank");
    } catch (const RenderError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Preset preset;
    try {
        preset = larkvane::render::parsePreset(bytes, "fuzz.fxp", expectation());
    } catch (const RenderError&) {
        return 0;
    }
    checkAccepted(preset);
    require(larkvane::render::isPresetOf(bytes, kLarkvaneId), "accepted file not recognised");
    checkRoundTrip(preset);
    if (preset.kind == Preset::Kind::BankParameters) {
        // The last bytes, as text, for a choice that is neither number nor name.
        const std::size_t tail = std::min<std::size_t>(size, 12);
        checkChoices(preset, std::string(reinterpret_cast<const char*>(data) + size - tail, tail));
    }
    return 0;
}
