#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::render {

// One program of a parameter bank: its name and a value per parameter.
struct BankProgram {
    std::string name;
    std::vector<float> parameters;
};

// The preset files hosts exchange: a program (.fxp) holding an opaque chunk ('FPCh') or a
// parameter list ('FxCk'), and a bank (.fxb) holding an opaque chunk ('FBCh') or a list of
// parameter-list programs ('FxBk'). Big-endian.
struct Preset {
    enum class Kind { ProgramChunk, ProgramParameters, BankChunk, BankParameters };
    Kind kind = Kind::ProgramChunk;
    int32_t pluginId = 0;
    int32_t pluginVersion = 0;
    int32_t parameterCount = 0;        // programs only
    std::string programName;           // programs only
    std::vector<uint8_t> chunk;        // the chunk forms
    std::vector<float> parameters;     // the parameter-list program
    std::vector<BankProgram> programs; // the parameter bank
    int32_t currentProgram = 0;        // the parameter bank: an index into `programs`
};

// What the file must match to be restored into this plug-in.
struct PresetExpectation {
    int32_t pluginId = 0;
    int32_t parameterCount = 0;
    std::size_t chunkSize = 0;
};

// Throws RenderError naming `fileName` and what is wrong with the bytes.
Preset parsePreset(const std::vector<uint8_t>& bytes, const std::string& fileName,
                   const PresetExpectation& expected);

// Whether a file starting with `head` is a program or bank file of the plug-in `pluginId`: what
// saving a preset may replace without being told to.
bool isPresetOf(const std::vector<uint8_t>& head, int32_t pluginId);
constexpr std::size_t kPresetHeadBytes = 20;
// Whether such a file is a bank ('FBCh' or 'FxBk') rather than a program.
bool isBankHead(const std::vector<uint8_t>& head);

// The opaque-chunk program form.
std::vector<uint8_t> serializeProgramChunk(const Preset& preset);
// The parameter-list program form ('FxCk'), from `programName` and `parameters`.
std::vector<uint8_t> serializeProgramParameters(const Preset& preset);
// The parameter bank ('FxBk', format version 2): every one of `programs` as an 'FxCk' record.
std::vector<uint8_t> serializeParameterBank(const Preset& preset);

// The program of a parameter bank that `choice` names: empty for the bank's current program, a
// number counted from 1, or a program name in any case. Throws RenderError naming `fileName`
// and listing the bank's programs when there is no such program.
const BankProgram& chooseBankProgram(const Preset& bank, const std::string& choice,
                                     const std::string& fileName);

// Where a program saved into `bank` goes for a --program `choice`: the index of the program it
// replaces, or the count of programs to add one (an empty choice, a name no program has, or the
// number after the last). Throws UsageError for a number further on.
std::size_t bankSlotFor(const Preset& bank, const std::string& choice, const std::string& fileName);

// Whether `choice` is a program number (digits only) rather than a name.
bool isProgramNumber(const std::string& choice);

// "1 'Default', 2 'Clean and dark'": the bank's programs as --program names them.
std::string programList(const Preset& bank);

} // namespace larkvane::render
