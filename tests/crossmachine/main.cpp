// larkvane-render-matrix: renders a fixed matrix of cases through a built module and compares
// two such renders bit for bit, so builds for other machines can be checked against this one.

#include "MatrixCompare.h"
#include "MatrixRender.h"
#include "X87ControlWord.h"
#include "tools/host/FormatInstance.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace cm = larkvane::crossmachine;
#if LARKVANE_HAS_X87
using cm::setX87ControlWord;
using cm::x87ControlWord;
#endif

namespace {

// Returns exit status 2, which main also uses for a bad --x87 argument; 1 stands for a failed
// render or a difference.
int usage() {
    std::fprintf(stderr, "usage: larkvane-render-matrix render MODULE FOLDER [--x87 CONTROLWORD]\n"
                         "       larkvane-render-matrix compare LABEL REFERENCE-FOLDER FOLDER\n"
                         "       larkvane-render-matrix list\n"
                         "MODULE is a VST 2.4, VST3 or CLAP module (file or bundle).\n");
    return 2;
}

// Returns false when the file cannot be opened, leaving `bytes` as it was, or when reading breaks
// off.
bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The explicit flush brings a late write error, such as a full disk, into the result; the
    // destructor would close the file without reporting it. A file that could not be opened also
    // gives false here.
    return static_cast<bool>(out.flush());
}

// The format is found from the module, which is loaded once before the first case.
int renderAll(const std::string& modulePath, const std::filesystem::path& folder, int x87Word) {
    const auto started = std::chrono::steady_clock::now();
#if LARKVANE_HAS_X87
    // Set on this thread so that the module's start-up code runs under the requested word.
    // renderCase and displayTexts set it again on their own threads.
    if (x87Word >= 0) {
        setX87ControlWord(static_cast<uint16_t>(x87Word));
    }
#endif
    try {
        larkvane::host::loadModule(modulePath, larkvane::host::FailurePolicy::raise);
    } catch (const larkvane::host::PluginError& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
#if LARKVANE_HAS_X87
    if (x87Word >= 0 && x87ControlWord() != x87Word) {
        // A module's start-up code may reset the x87 unit; a host thread keeps its own word.
        std::printf("note: loading the module changed the x87 control word to 0x%x\n",
                    x87ControlWord());
        setX87ControlWord(static_cast<uint16_t>(x87Word));
    }
#endif
    std::error_code ec;
    // The error code form does not throw, and an existing folder is fine. If the folder cannot be
    // made, the writes below fail and are reported case by case.
    std::filesystem::create_directories(folder, ec);
    std::ofstream hashes(folder / "hashes.txt");
    int failed = 0;
    int wordAfter = -1;
    const auto cases = cm::matrixCases();
    for (const cm::MatrixCase& c : cases) {
        const cm::RenderedCase r = cm::renderCase(modulePath, c, x87Word);
        // Remembers the last word that differed from the requested one. It is only reported in the
        // closing line and does not make the run fail.
        if (x87Word >= 0 && r.x87WordAfter != x87Word) {
            wordAfter = r.x87WordAfter;
        }
        // A case with an error is not written at all, because the second test is skipped. Either
        // failure passes over the hash line, so hashes.txt lists only cases whose output was
        // written, and the remaining cases still run.
        if (!r.error.empty() || !writeFile(folder / cm::caseFileName(c), r.bytes)) {
            std::fprintf(stderr, "error: %s: %s\n", c.name().c_str(),
                         r.error.empty() ? "cannot write the output" : r.error.c_str());
            ++failed;
            continue;
        }
        char line[32];
        std::snprintf(line, sizeof line, "%016llx  ",
                      static_cast<unsigned long long>(cm::hashBytes(r.bytes)));
        hashes << line << c.name() << '\n';
    }
    std::string error;
    const std::string texts = cm::displayTexts(modulePath, x87Word, error);
    const std::vector<uint8_t> textBytes(texts.begin(), texts.end());
    if (!error.empty() || !writeFile(folder / cm::kDisplayTextsFile, textBytes)) {
        std::fprintf(stderr, "error: display texts: %s\n",
                     error.empty() ? "cannot write them" : error.c_str());
        ++failed;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("rendered %d cases to %s in %.1f s", static_cast<int>(cases.size()) - failed,
                folder.string().c_str(), seconds);
    if (x87Word >= 0 && wordAfter >= 0) {
        std::printf(" (but the x87 control word was 0x%x after a render)", wordAfter);
    } else if (x87Word >= 0) {
        std::printf(", each on a thread with x87 control word 0x%x", x87Word);
    }
    std::printf("\n");
    // The flush makes a hashes.txt that could not be opened or written fail the run, even when the
    // cases themselves succeeded.
    return failed == 0 && hashes.flush() ? 0 : 1;
}

// One line, ok or FAIL with the first value whose text differs.
bool compareDisplayTexts(const std::string& label, const std::filesystem::path& reference,
                         const std::filesystem::path& folder) {
    std::ifstream ref(reference / cm::kDisplayTextsFile);
    std::ifstream other(folder / cm::kDisplayTextsFile);
    if (!ref || !other) {
        std::printf("FAIL: %s: display texts: missing\n", label.c_str());
        return false;
    }
    std::string a, b;
    int lines = 0;
    while (true) {
        // Both files are read in every round, before either result is tested, so the lines stay
        // paired and a file that ends early is seen as a difference, shown as "(none)".
        const bool gotA = static_cast<bool>(std::getline(ref, a));
        const bool gotB = static_cast<bool>(std::getline(other, b));
        if (!gotA && !gotB) {
            break;
        }
        if (gotA != gotB || a != b) {
            std::printf("FAIL: %s: display texts: \"%s\" here, \"%s\" there\n", label.c_str(),
                        gotA ? a.c_str() : "(none)", gotB ? b.c_str() : "(none)");
            return false;
        }
        ++lines;
    }
    std::printf("ok: %s: display texts: %d values read the same\n", label.c_str(), lines);
    // Two empty files have no differing line but still return false, since no value was compared.
    return lines > 0;
}

int compareAll(const std::string& label, const std::filesystem::path& reference,
               const std::filesystem::path& folder) {
    int differing = 0;
    const auto cases = cm::matrixCases();
    for (const cm::MatrixCase& c : cases) {
        std::vector<uint8_t> ref;
        std::vector<uint8_t> other;
        // The result is not needed: a file that cannot be opened leaves its vector empty, and
        // compareCase is left to judge that.
        readFile(reference / cm::caseFileName(c), ref);
        readFile(folder / cm::caseFileName(c), other);
        const cm::CaseDifference d = cm::compareCase(c, ref, other);
        std::printf("%s\n", cm::describe(label, c, d).c_str());
        // The loop does not stop at the first difference, so the log has a line for each of the 40
        // cases (5 settings, 4 rates, 2 paths).
        differing += d.same() ? 0 : 1;
    }
    differing += compareDisplayTexts(label, reference, folder) ? 0 : 1;
    return differing == 0 ? 0 : 1;
}

} // namespace

// Picks the command by its name and its exact argument count, program name included: list takes 2,
// compare 5, render 4 or 6. Other combinations end in the usage text.
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 2) {
        for (const cm::MatrixCase& c : cm::matrixCases()) {
            std::printf("%s\n", c.name().c_str());
        }
        return 0;
    }
    if (command == "compare" && argc == 5) {
        return compareAll(argv[2], argv[3], argv[4]);
    }
    if (command != "render" || (argc != 4 && argc != 6)) {
        return usage();
    }
    if (argc == 4) {
        // -1 means that no control word was asked for, and the threads keep the one they start
        // with.
        return renderAll(argv[2], argv[3], -1);
    }
    if (std::string(argv[4]) != "--x87") {
        return usage();
    }
    char* end = nullptr;
    // Base 0 lets the prefix choose the notation: 0x27f, 639 and 01177 all give the same word.
    const long word = std::strtol(argv[5], &end, 0);
    // An empty argument needs its own test, because strtol then stops at the terminator just as it
    // does after a full number. Trailing characters, as in 0x27fz, leave `end` on the z. Negative
    // words are refused because renderAll reads them as no request, and a number too large for
    // long comes back as the largest long, which the upper limit rejects.
    if (*argv[5] == '\0' || *end != '\0' || word < 0 || word > 0xffff) {
        std::fprintf(stderr, "error: --x87 takes a 16-bit control word such as 0x27f\n");
        return 2;
    }
#if LARKVANE_HAS_X87
    return renderAll(argv[2], argv[3], static_cast<int>(word));
#else
    // A request that cannot be met is refused, so no folder of renders is made without the word
    // that was asked for.
    std::fprintf(stderr, "error: --x87: this machine has no x87 unit\n");
    return 2;
#endif
}
