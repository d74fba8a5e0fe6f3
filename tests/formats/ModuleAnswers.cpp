// What the VST 2.4, LV2 and LADSPA modules answer a host, and the files the build writes beside
// them, as text: identity, parameter names, labels and display texts, port tables, and a hash of
// each file. Kept in golden/module-answers.txt from the 1.0.0 modules, so a change to any answer
// shows up as a changed line.
//
//   larkvane_module_answers VST LV2 LADSPA FILE...              prints the answers
//   larkvane_module_answers --check GOLDEN VST LV2 LADSPA FILE... compares them with GOLDEN
//   larkvane_module_answers --facts KIND MODULE                  what scripts/host-check holds
//                                                                the hosts to (ModuleFacts.h)

#include "ModuleFacts.h"
#include "tools/host/Module.h"
#include "tools/host/PluginInstance.h"
#include "vst/AEffect.h"

#include "tools/host/SharedLibrary.h"
#include <ladspa.h>
#include <lv2/core/lv2.h>

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using larkvane::host::FailurePolicy;
using larkvane::host::Module;
using larkvane::host::PluginInstance;

// Far beyond any limit of the interface: a text written past its limit shows as longer.
constexpr std::size_t kGenerousText = 200;

// Declared apart from its definition because GCC takes this attribute only on a declaration. It
// makes the compiler check the arguments at each call against the pattern, counting from 1: the
// pattern is argument 1 and the values start at 2.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Results are cut at 511 characters, the size of the buffer less its terminator. Text of open
// length, such as the hex digits of the VST chunk, is therefore joined with + outside this call.
std::string format(const char* pattern, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

// Copies the bytes, since reading a float through an integer pointer would break the aliasing
// rules. 1.0f gives 0x3f800000.
uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The inverse of bitsOf. It makes values that are awkward to spell as literals, and lets the sweep
// in vstAnswers walk the floats by their bit patterns.
float floatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The bits come first because decimal text can hide a difference: two NaNs may print alike yet
// differ in sign or payload. 0.5f gives "3f000000 (0.5)". Nine significant digits are enough to
// tell any two finite floats apart.
std::string floatText(float value) {
    return format("%08" PRIx32 " (%.9g)", bitsOf(value), static_cast<double>(value));
}

// A running hash: add may be called again and goes on from the last state, so adding "a" then "b"
// equals adding "ab". Callers that need to keep pieces apart must add a separator themselves. With
// no bytes added, the hash stays at its starting value.
struct Fnv1a {
    uint64_t hash = 0xcbf29ce484222325ull;
    void add(const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 0x100000001b3ull;
        }
    }
};

// Loads the library anew on each call and throws if the symbol is missing, so callers can use the
// result without a null check. The vector holds pointers, so its growth never moves a library
// object that is already open.
void* symbolOf(const std::string& path, const char* symbol) {
    // Kept open until the program ends: the answers are read through what the symbol leads to.
    static std::vector<std::unique_ptr<larkvane::host::SharedLibrary>> libraries;
    libraries.push_back(std::make_unique<larkvane::host::SharedLibrary>(path));
    void* found = libraries.back()->symbol(symbol);
    if (found == nullptr) {
        throw std::runtime_error("no " + std::string(symbol) + " in " + path);
    }
    return found;
}

// Values a host may store and show: the usual ones, the edges of the range, and values no host
// sends in normal use (out of range, huge, subnormal, not finite).
std::vector<float> displayedValues() {
    // Order and length count here: vstAnswers prints one line per entry and picks the parameter
    // from the entry's position. A value inserted in the middle sends the later ones to other
    // parameters and shifts the lines after it, so new values disturb least at the end.
    const float inf = std::numeric_limits<float>::infinity();
    return {0.0f,
            -0.0f,
            1.0f,
            0.5f,
            1e-7f,
            -0.1f,
            1e7f,
            std::numeric_limits<float>::quiet_NaN(),
            -std::numeric_limits<float>::quiet_NaN(),
            inf,
            -inf,
            std::numeric_limits<float>::denorm_min(),
            -std::numeric_limits<float>::denorm_min(),
            floatOf(0x007fffff),
            std::numeric_limits<float>::min(),
            std::numeric_limits<float>::max(),
            -std::numeric_limits<float>::max(),
            0.1f,
            0.2f,
            0.3f,
            0.4f,
            0.6f,
            0.7f,
            0.8f,
            0.9f,
            0.05f,
            0.123456789f,
            0.999999f,
            std::nextafter(1.0f, 0.0f),
            std::nextafter(1.0f, 2.0f),
            -0.5f,
            1.5f,
            12.5f,
            -12.25f,
            100.0f,
            123456.7f,
            999999.0f,
            -999999.0f,
            1e6f,
            -1e6f,
            1234567.0f,
            9999999.0f,
            16777216.0f,
            -1e7f,
            12345678.0f,
            3.0e20f,
            1e30f,
            -1e30f,
            1e-30f,
            -1e-30f};
}

// Works in a fixed order: identity and the parameters' first values are read before anything is
// set, then the chunk, and last the display tests, which overwrite the parameters. The module is
// declared before the plug-in, so it is destroyed after it, while the plug-in's code must still be
// there to close it.
std::vector<std::string> vstAnswers(const std::string& path) {
    const Module module(path, FailurePolicy::raise);
    const PluginInstance plugin(module.vstPluginMain(), larkvane::host::answerVersionOnly,
                                FailurePolicy::raise, path);
    // Opened before the first question, as a host would do it.
    plugin.dispatch(vst::effOpen);
    const vst::AEffect& e = *plugin.effect();
    std::vector<std::string> lines;
    lines.push_back(format(
        "vst descriptor: magic %08" PRIx32 " programs %d parameters %d inputs %d "
        "outputs %d flags %d delay %d id %08" PRIx32 " version %d",
        static_cast<uint32_t>(e.magic), e.numPrograms, e.numParams, e.numInputs, e.numOutputs,
        e.flags, e.initialDelay, static_cast<uint32_t>(e.uniqueID), e.version));
    // Asks for one text with room for kGenerousText characters. The index matters only to the
    // parameter opcodes, so the effect-wide questions leave it at 0.
    const auto text = [&plugin](int32_t opcode, int32_t index = 0) {
        return plugin.requestText(opcode, index, kGenerousText);
    };
    lines.push_back("vst effect name: " + text(vst::effGetEffectName));
    lines.push_back("vst vendor: " + text(vst::effGetVendorString));
    lines.push_back("vst product: " + text(vst::effGetProductString));
    lines.push_back("vst program name: " + text(vst::effGetProgramName));
    lines.push_back(format("vst vendor version: %ld",
                           static_cast<long>(plugin.dispatch(vst::effGetVendorVersion))));
    lines.push_back(
        format("vst category: %ld", static_cast<long>(plugin.dispatch(vst::effGetPlugCategory))));
    lines.push_back(
        format("vst version: %ld", static_cast<long>(plugin.dispatch(vst::effGetVstVersion))));
    for (const char* capability : {"plugAsChannelInsert", "plugAsSend", "x2in2out", "1in1out",
                                   "receiveVstEvents", "bypass", ""}) {
        // The plug-in gets the name in an array that may be written to, not in a string literal.
        // The longest name here, "plugAsChannelInsert", takes 20 of the 64 bytes with its
        // terminator.
        char query[64];
        std::snprintf(query, sizeof query, "%s", capability);
        lines.push_back(format("vst can do '%s': %ld", capability,
                               static_cast<long>(plugin.dispatch(vst::effCanDo, 0, 0, query))));
    }
    // The values here are still the ones the plug-in opened with. The temporary strings behind the
    // c_str() calls live until the whole push_back statement ends, so their pointers hold while
    // format reads them.
    for (int32_t i = 0; i < e.numParams; ++i) {
        lines.push_back(format(
            "vst parameter %d: name '%s' label '%s' value %s display '%s'", i,
            text(vst::effGetParamName, i).c_str(), text(vst::effGetParamLabel, i).c_str(),
            floatText(plugin.getParameter(i)).c_str(), text(vst::effGetParamDisplay, i).c_str()));
    }
    // Two hex digits per byte, so the bytes 0x00 0x3f read "003f". The chunk has to be taken
    // before the loops below change the parameters, or it would record their last test values.
    std::string chunk;
    for (const uint8_t byte : plugin.chunk()) {
        chunk += format("%02x", byte);
    }
    lines.push_back("vst chunk: " + chunk);

    // Each value through every parameter in turn: the display text is the value's alone.
    const std::vector<float> values = displayedValues();
    for (std::size_t v = 0; v < values.size(); ++v) {
        // Goes round the parameters: with 4 of them, values 0 to 3 use parameters 0 to 3 and value
        // 4 starts again at parameter 0.
        const int32_t index = static_cast<int32_t>(v % static_cast<std::size_t>(e.numParams));
        plugin.setParameter(index, values[v]);
        lines.push_back(format("vst display %s: '%s'", floatText(values[v]).c_str(),
                               text(vst::effGetParamDisplay, index).c_str()));
    }
    // And a sweep over the float bit patterns, with a prime stride so every exponent and many
    // mantissas are met, as one hash.
    Fnv1a sweep;
    std::size_t count = 0;
    // The counter is 64 bits wide because a 32-bit one would wrap round and never exceed the
    // limit. Starting at 0, the stride gives 65552 patterns, the last being 65551 * 65521 =
    // 4294967071; the next step passes 0xFFFFFFFF and ends the loop.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 65521) {
        const int32_t index = static_cast<int32_t>(count % static_cast<std::size_t>(e.numParams));
        plugin.setParameter(index, floatOf(static_cast<uint32_t>(bits)));
        const std::string shown = text(vst::effGetParamDisplay, index);
        // The terminator is hashed too, as a separator. Without it, the texts "1" and "23" would
        // hash the same as "12" and "3".
        sweep.add(shown.c_str(), shown.size() + 1);
        ++count;
    }
    lines.push_back(
        format("vst display sweep: %zu values, fnv1a64 %016" PRIx64, count, sweep.hash));
    return lines;
}

// Reads the descriptor only and never instantiates the plug-in. The path is that of the shared
// library itself, whereas the LV2 reader in ModuleFacts.cpp takes the bundle folder.
std::vector<std::string> lv2Answers(const std::string& path) {
    const auto entry = reinterpret_cast<LV2_Descriptor_Function>(symbolOf(path, "lv2_descriptor"));
    std::vector<std::string> lines;
    // A null descriptor is recorded as "(none)" instead of raised as an error, so it shows as a
    // changed line in the comparison.
    const LV2_Descriptor* d = entry(0);
    lines.push_back(std::string("lv2 uri: ") + (d != nullptr ? d->URI : "(none)"));
    lines.push_back(format("lv2 extension data: %s",
                           d != nullptr && d->extension_data != nullptr ? "yes" : "no"));
    // LV2 hosts count up from index 0 until they get null, so null at index 1 means that the
    // library offers no second plug-in.
    lines.push_back(format("lv2 descriptors: %s", entry(1) == nullptr ? "one" : "more"));
    return lines;
}

// Like lv2Answers, this reads static description only: no instance is made and no audio is run.
std::vector<std::string> ladspaAnswers(const std::string& path) {
    const auto entry =
        reinterpret_cast<LADSPA_Descriptor_Function>(symbolOf(path, "ladspa_descriptor"));
    std::vector<std::string> lines;
    const LADSPA_Descriptor* d = entry(0);
    // Returns a single line, since the descriptor's fields and ports can't be read without it. The
    // comparison then reports the lines that are gone.
    if (d == nullptr) {
        return {"ladspa: no descriptor"};
    }
    lines.push_back(format("ladspa descriptor: id %lu label '%s' properties %d name '%s' maker "
                           "'%s' copyright '%s' ports %lu",
                           d->UniqueID, d->Label, d->Properties, d->Name, d->Maker, d->Copyright,
                           d->PortCount));
    // Each comparison prints as 1 or 0. LADSPA lets a plug-in leave these entries null, so whether
    // they are there is itself an answer that hosts act on.
    lines.push_back(format("ladspa entries: activate %d run_adding %d set_run_adding_gain %d "
                           "deactivate %d",
                           d->activate != nullptr, d->run_adding != nullptr,
                           d->set_run_adding_gain != nullptr, d->deactivate != nullptr));
    // The three port arrays run in parallel, one entry per port. Both bounds are printed as
    // stored, even where the hint doesn't declare them valid, so a change in an unused bound shows
    // as well.
    for (unsigned long p = 0; p < d->PortCount; ++p) {
        const LADSPA_PortRangeHint& h = d->PortRangeHints[p];
        lines.push_back(format("ladspa port %lu: descriptor %d name '%s' hint %d lower %s upper %s",
                               p, d->PortDescriptors[p], d->PortNames[p], h.HintDescriptor,
                               floatText(h.LowerBound).c_str(), floatText(h.UpperBound).c_str()));
    }
    lines.push_back(format("ladspa descriptors: %s", entry(1) == nullptr ? "one" : "more"));
    return lines;
}

// Records size and hash, so a change in the file's content shows without the content being kept in
// the golden text.
std::string fileAnswer(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // The extra parentheses round the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    Fnv1a hash;
    hash.add(bytes.data(), bytes.size());
    // Only the name after the last slash is printed, so the answers don't depend on the build
    // folder: "out/a/manifest.ttl" becomes "manifest.ttl".
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return format("file %s: %zu bytes, fnv1a64 %016" PRIx64, name.c_str(), bytes.size(), hash.hash);
}

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<std::string> lines;
    // getline drops the newline, which matches the answers, as they are built without one. A last
    // line that lacks its newline is still read.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Every differing line, so one run shows all that changed.
int compare(const std::vector<std::string>& golden, const std::vector<std::string>& now,
            const std::string& goldenPath) {
    // Compares by position, without realigning: one line added in the middle makes the later lines
    // differ as well, unless neighbours are equal. The result is the program's exit status, 0 for
    // equal and 1 for different.
    int differences = 0;
    for (std::size_t i = 0; i < golden.size() || i < now.size(); ++i) {
        const std::string was = i < golden.size() ? golden[i] : "(no line)";
        const std::string is = i < now.size() ? now[i] : "(no line)";
        if (was != is) {
            std::printf("line %zu\n  was: %s\n  now: %s\n", i + 1, was.c_str(), is.c_str());
            ++differences;
        }
    }
    if (differences != 0) {
        std::printf("%d lines differ from %s\n", differences, goldenPath.c_str());
        return 1;
    }
    std::printf("all %zu answers as in %s\n", now.size(), goldenPath.c_str());
    return 0;
}

// A path without a folder would send the loader along the library path.
std::string asFile(const std::string& path) {
    // "larkvane.so" becomes "./larkvane.so", while "build/larkvane.so" and "/opt/larkvane.so" stay
    // as they are.
    return path.find('/') == std::string::npos ? "./" + path : path;
}

int printFacts(const std::vector<std::string>& args) {
    // The list still holds "--facts" itself, so KIND and MODULE are entries 1 and 2. Wrong usage
    // exits with 2, a failure to read the module with 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: larkvane_module_answers --facts vst|ladspa|lv2|clap|vst3 "
                             "MODULE\n");
        return 2;
    }
    try {
        // moduleFacts returns the full list before the first line is printed, so a failure leaves
        // standard output empty instead of half filled.
        for (const std::string& line : formattest::moduleFacts(args[1], asFile(args[2]))) {
            std::printf("%s\n", line.c_str());
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "larkvane_module_answers: %s: %s\n", args[2].c_str(), error.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--facts") {
        return printFacts(args);
    }
    std::string golden;
    // Both words are removed, so the module paths sit at the same positions with or without
    // --check. An empty golden string afterwards means that the answers are to be printed.
    if (args.size() >= 2 && args[0] == "--check") {
        golden = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // The three modules are required, further files are optional. This runs after the removal
    // above, so "--check GOLDEN" without modules ends here too.
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: larkvane_module_answers [--check GOLDEN] VST LV2 LADSPA "
                             "FILE...\n       larkvane_module_answers --facts KIND MODULE\n");
        return 2;
    }
    try {
        // All answers are gathered before any output, in the order in which the golden text holds
        // them. An exception from any step therefore ends with status 1 and no partial listing.
        std::vector<std::string> lines = vstAnswers(args[0]);
        for (const std::string& line : lv2Answers(args[1])) {
            lines.push_back(line);
        }
        for (const std::string& line : ladspaAnswers(args[2])) {
            lines.push_back(line);
        }
        for (std::size_t i = 3; i < args.size(); ++i) {
            lines.push_back(fileAnswer(args[i]));
        }
        if (!golden.empty()) {
            return compare(linesOf(golden), lines, golden);
        }
        for (const std::string& line : lines) {
            std::printf("%s\n", line.c_str());
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "larkvane_module_answers: %s\n", error.what());
        return 1;
    }
}
