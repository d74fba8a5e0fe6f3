/*
 * Declares the options of --analyze and judges their values before a module is loaded. The parser
 * writes straight into the caller's AnalyzeRequest, so that object must stay in place until
 * parsing is done, and analyzeRequestProblem has a meaning only afterwards. The two functions
 * share the list of refused options: one collects them, the other looks at which were given.
 */
#include "AnalyzeCommand.h"
#include "tools/text/FileName.h"
#include "tools/text/TextCase.h"

#include <CLI/CLI.hpp>

namespace larkvane::analyze {

namespace {

constexpr float kLowestRate = 8000.0f;
constexpr float kHighestRate = 768000.0f;

// The extension is compared in lower case, so "Curve.PNG" is accepted as well.
bool knownPictureName(const std::string& path) {
    const std::string ext = text::lowercase(text::fileExtension(path));
    return ext == "png" || ext == "svg" || ext == "pdf";
}

} // namespace

void addAnalyzeOptions(CLI::App& app, AnalyzeRequest& request) {
    CLI::Option* analyze =
        app.add_option("--analyze", request.picturePath,
                       "Measure the plug-in instead of rendering: draw its frequency response "
                       "(-40 dBFS sines, 20 Hz to 20 kHz) and its 1 kHz level transfer and "
                       "distortion (-60 to +12 dBFS) into FILE (.png, .svg or .pdf), and write the "
                       "numbers beside it as FILE.csv and FILE.settings.csv (an existing file of "
                       "those names that holds no measurement is kept unless --force). --preset, "
                       "--program, --set, --double and --rate (default 44100 Hz) apply; a module "
                       "that is not Larkvane is measured only when --plugin names it, and gets "
                       "no Larkvane figures.")
            ->type_name("FILE");
    // An option bound to a vector would otherwise take all the values that follow it. Without
    // extra arguments each --compare takes exactly one, and a repeated one adds a curve. The
    // parser itself rejects --compare without --analyze.
    app.add_option("--compare", request.compares,
                   "With --analyze: one more setting to draw over the others, as comma-separated "
                   "NAME=VALUE pairs on top of the --set values, e.g. --compare "
                   "\"compres=0.2,output=0.5\" --compare hspeakr=0.2; \"\" is the defaults. "
                   "Repeat for each curve.")
        ->type_name("SETTING")
        ->allow_extra_args(false)
        ->needs(analyze);
    for (const char* renderOnly :
         {"INPUT", "--output", "--save-preset", "--tail", "--format", "--bits", "--block", "--list",
          "--instance", "--preroll", "--oversample"}) {
        // A name the app does not have gives null and is passed over. Only options already added
        // are found, so the renderer's own must be declared before this function is called.
        if (const CLI::Option* other = app.get_option_no_throw(renderOnly)) {
            request.refused.push_back(other);
        }
    }
}

std::string analyzeRequestProblem(const AnalyzeRequest& request, double sampleRate) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. Both
    // limits are themselves allowed.
    if (!(sampleRate >= kLowestRate && sampleRate <= kHighestRate)) {
        return "--rate: --analyze measures at 8000 to 768000 Hz";
    }
    for (const CLI::Option* option : request.refused) {
        // Counts how often the option was given on the command line, so a default value alone does
        // not lead to a refusal.
        if (option->count() > 0) {
            return "--analyze measures the plug-in and renders nothing; leave out " +
                   option->get_name();
        }
    }
    if (!knownPictureName(request.picturePath)) {
        return "--analyze '" + request.picturePath +
               "': the picture's name must end in .png, .svg or .pdf";
    }
    return {};
}

} // namespace larkvane::analyze
