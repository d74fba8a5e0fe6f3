/*
 * Declares the command line of the renderer on a CLI11 app: options, ranges, help text and
 * examples. Parsing writes straight into the fields of the RenderOptions given to describeOptions,
 * and an option left out keeps the default its field was made with. Ranges and fixed choices are
 * checked here one option at a time, through addBoundedOption or a CLI11 validator. Whether
 * options fit together is not checked here but in checkRequest, before the tool loads a module.
 */
#include "RenderOptions.h"

#include "core/PluginIdentity.h"
#include "tools/host/ModuleLocation.h"

#include <CLI/CLI.hpp>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace larkvane::render {

namespace {

// Printed word for word below the option list. The exit statuses told here are the ones
// reportFailure and renderJobs return, so a change there needs one here as well.
const char* const kExamples = R"(Examples:
  larkvane-render
      renders the built-in demo riff to ./larkvane-demo.wav
  larkvane-render guitar.wav
      renders guitar.wav to guitar-larkvane.wav beside it, same format and rate
  larkvane-render --set compres=0.9,output=0.5 --tail 2 guitar.flac -o amp.wav
      two settings changed, two seconds of ring-out, written as WAV
  larkvane-render --preset crunch.fxp --double --bits float guitar.wav
      a host's preset, the 64-bit path, a 32-bit float file
  larkvane-render --list --set sub=0.6
      shows every parameter as a host shows it; renders nothing without INPUT
  larkvane-render --preset crunch.fxb --save-preset crunch.fxp
      turns a bank file into a program file
  sox take.flac -t wav - | larkvane-render - -o - | aplay
      standard input to standard output, in the input's format (--format for another)
  larkvane-render --preset larkvane-factory.fxb --program "heavy and bright" riff.wav
      one program of a bank, picked by name (or by number: --program 3)
  larkvane-render --preset "clean and dark" --set sub=0.6 --save-preset mine.fxb
      an installed factory preset by name, changed, added to a bank of your own
  larkvane-render --bits 16 --dither tpdf --normalize -1 guitar.wav -o cd.wav
      peak at -1 dBFS, 16 bits with dither (without --dither: rounded to nearest)
  larkvane-render -j 4 takes/*.wav -o rendered/
      every take into rendered/ under its own name, four at a time; each file's render is
      what rendering it alone gives, and a file that fails stops no other (exit status 1)

Without INPUT the tool renders the built-in demo, unless standard input is a pipe or a file:
then it refuses (status 2) and asks for - to read it, or --demo.
Without -o the output goes beside the input as NAME-larkvane.EXT. The output is written to a
temporary file and renamed when complete: a failed render leaves nothing behind and the input
is never overwritten. An output name's extension says what to write (.wav, .aiff, .flac, .ogg);
any other is refused unless --format says what to write. Progress, the summary and errors go to
standard error.

Exit status (the same with several inputs: the worst of the files):
  0        done (with --no-clobber, existing outputs kept count as done)
  1        a file or the disk failed: an input or preset missing, unreadable, damaged or
           not fitting, a write that failed, a module that does not load or is not Larkvane
  2        the command line is wrong: it does not parse, or names a parameter, value, format,
           bit depth or output the tool cannot use (a folder where a file's name belongs, a
           rate the output's container cannot hold); nothing is written for it
  128+n    ended by signal n: 130 SIGINT, 143 SIGTERM, 129 SIGHUP (the unfinished outputs are
           removed, and a line says what was finished), 141 SIGPIPE (the reader of standard
           output went away; nothing is printed))";

// NaN passes every range check (all its comparisons are false), so it is refused first.
const CLI::Validator kFiniteNumber(
    [](std::string& text) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // Refuses "nan", "inf" and a number too large for a double, such as 1e999, which strtod
        // turns into infinity. Text that is no number at all passes here, and is left to the range
        // check and the conversion that follow. An empty result means accepted.
        return end != text.c_str() && !std::isfinite(value)
                   ? "'" + text + "' is not a finite number"
                   : std::string();
    },
    "", "finite");

// The last line of --help: the installed guide page when the program runs from an install
// (<prefix>/bin beside <prefix>/share/doc/larkvane/docs), else where the page lies in the source.
std::string guideLine() {
    const std::string installed = host::programFolder() + "../share/doc/larkvane/docs/rendering.md";
    char resolved[PATH_MAX] = {};
    // realpath does two jobs: it fails when the page is not there, and it takes the ".." out of
    // the path shown, so that /usr/bin/../share becomes /usr/share.
    if (realpath(installed.c_str(), resolved) != nullptr) {
        return std::string("Full guide: ") + resolved;
    }
    return "Full guide: docs/rendering.md (installed: PREFIX/share/doc/larkvane/docs/rendering.md)";
}

// A number the tool takes only from `low` to `high`.
template <typename T, typename Bound>
CLI::Option* addBoundedOption(CLI::App& app, const std::string& names, T& value,
                              const std::string& help, const std::string& typeName, Bound low,
                              Bound high) {
    // CLI11 runs the checks in the order they are added, on the text and before it is converted,
    // so a value out of range never reaches `value`. Both ends of the range are allowed. `low` and
    // `high` share the type Bound, which need not be the type of `value`.
    return app.add_option(names, value, help)
        ->type_name(typeName)
        ->check(kFiniteNumber)
        ->check(CLI::Range(low, high));
}

} // namespace

// The app keeps references to the fields of `o`, and two of the callbacks below capture `o`
// itself, so it must stay in place until parsing is over.
void describeOptions(CLI::App& app, RenderOptions& o) {
    app.description("Renders an audio file through the Larkvane plug-in, loading the built "
                    "module as a VST 2.4 host does.");
    app.name("larkvane-render");
    // The footer is built now, not when help is asked for, so guideLine looks for the installed
    // page on each start.
    app.footer(std::string(kExamples) + "\n\n" + guideLine());
    app.set_version_flag("--version", std::string("larkvane-render ") + kVersionText);
    // Must stand before the options are added, since CLI11 copies these defaults into an option
    // when it is made. With capture off, help does not print the fields' initial values by itself,
    // which is why the help texts spell out their defaults.
    app.option_defaults()->always_capture_default(false);
    // One line with the program's name, as every other error the tool prints.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        // The newline is part of the message, as CLI11 prints the text as it gets it.
        return std::string("larkvane-render: ") + e.what() + " (see larkvane-render --help)\n";
    });

    // A name without dashes makes this the positional argument, and the vector behind it lets it
    // take any number of files. "-" is stored like any other name and gets its meaning later.
    app.add_option("INPUT", o.inputs,
                   "WAV, AIFF, FLAC or Ogg file (or any other libsndfile reads: CAF, W64, AU, "
                   "MP3, ...; those render to WAV), mono or stereo; - reads standard input "
                   "(default: the built-in demo; a pipe without - is not read). Several files "
                   "render one by one, each into the -o folder (or beside itself)")
        ->type_name("FILE");
    app.add_option("-o,--output", o.output,
                   "Output file; its extension chooses the format; - writes standard output "
                   "(default: NAME-larkvane.EXT beside the input, or ./larkvane-demo.wav for "
                   "the demo). A name ending in / (or, with several inputs, any folder that "
                   "exists) is a folder that gets NAME.EXT of each input")
        ->type_name("FILE|DIR/");
    addBoundedOption(app, "-j,--jobs", o.jobs,
                     "With several inputs: render N files at once, each by an instance of its "
                     "own on a thread of its own (default 1)",
                     "N", 1, kMostJobs);
    // An option that fills a vector would by default go on taking the words after its first value:
    // in "--set sub=0.6 guitar.wav" the input would become a second setting. With extra arguments
    // off, each --set takes one word, and repeating it adds to the list in order.
    app.add_option("-s,--set", o.settings,
                   "Set a parameter by the name a host shows (any case) to a value from 0 to "
                   "1; several as NAME=VALUE,NAME=VALUE; repeatable")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option(
           "-p,--preset", o.preset,
           "Load a host's preset: .fxp (chunk or parameter list) or .fxb (chunk "
           "bank, or a bank of programs: its current program unless --program); a "
           "name that is no file finds an installed factory preset "
           "(clean-and-dark, \"Heavy and bright\", larkvane-factory); - reads standard input")
        ->type_name("FILE|NAME");
    // Kept as text because it may be a number or a name. It is allowed with --preset,
    // --save-preset or both; checkRequest refuses it with neither.
    app.add_option(
           "--program", o.program,
           "The program of a --preset bank to load: its number, counted from 1, or "
           "its name in any case, hyphens for spaces (default: the bank's current program); with "
           "--save-preset into a bank, the program to replace or add")
        ->type_name("NUMBER|NAME");
    app.add_option("--save-preset", o.savePreset,
                   "Save the resulting settings as an .fxp program file, or as one program "
                   "of an .fxb bank (an existing bank keeps its other programs; --program "
                   "says which to replace, else one is added); - writes standard output; an "
                   "existing file that is not a preset of this plug-in is kept unless --force")
        ->type_name("FILE");
    app.add_flag("-y,--force", o.force,
                 "Let --save-preset replace an existing file that is not a preset of this "
                 "plug-in, or a bank whose programs it cannot keep, and --analyze a file "
                 "beside the picture that holds no measurement (without it, such a file is "
                 "kept and nothing is written)");
    app.add_flag("-l,--list", o.list, "Print every parameter with its value and display text");
    app.add_flag("-d,--double", o.doublePath,
                 "Use the 64-bit path (default: the 32-bit path, dithered as in a DAW)");
    addBoundedOption(app, "-t,--tail", o.tailSeconds,
                     "Seconds of silence appended so the filters ring out (default 0)", "SECONDS",
                     0.0, 3600.0);
    // The upper end, 1 << 20, is 1048576 frames.
    addBoundedOption(app, "-b,--block", o.blockFrames, "Frames per processing call (default 512)",
                     "FRAMES", 1, 1 << 20);
    // The value goes on to PluginHost::load for each instance loaded, those of a batch included,
    // so every file is rendered under the same instance number.
    addBoundedOption(app, "--instance", o.instance,
                     "Render as the N-th instance made on its thread: N-1 are opened and closed "
                     "first, as a host that made others before may have done; the random seeds "
                     "of the noise and dither depend on it (default 1, at most 1000)",
                     "N", 1, kMostInstances);
    // The lower bound is written as int64_t(0) because both bounds must have one type for Bound to
    // be deduced; a plain 0 would not compile beside kMostPrerollFrames. The count is in frames at
    // the input's rate, and renderToOutput multiplies it when oversampling.
    addBoundedOption(app, "--preroll", o.prerollFrames,
                     "Process FRAMES of silence before the input and leave their output out, as "
                     "a host that ran the plug-in before its bounce started did; the noise and "
                     "the compressor remember them (default 0)",
                     "FRAMES", int64_t(0), kMostPrerollFrames);
    // Neither this nor --bits has a validator here, so a name that means nothing still gets
    // through the parse.
    app.add_option("-f,--format", o.format,
                   "Output container: wav, aiff, flac, ogg (default: from the output name's "
                   "extension, else the input's)")
        ->type_name("NAME");
    app.add_option("--bits", o.bits,
                   "Output samples: 8, 16, 24, 32 (integer), float, double (default: the "
                   "input's where the format allows)")
        ->type_name("DEPTH");
    // While this is empty, loadPlugin insists that the module it found is Larkvane. A module named
    // here is loaded without that test, so another plug-in can be rendered through as well.
    app.add_option("--plugin", o.plugin,
                   "The plug-in module to load (default: larkvane.so beside this program, "
                   "then in ../lib/vst, $VST_PATH, ~/.vst, /usr/local/lib/vst, /usr/lib/vst)")
        ->type_name("PATH");
    // The choices are compared as text before the conversion to int, so "2" is taken but "2.0" and
    // "02" are not.
    app.add_option("--oversample", o.oversample,
                   "Run the plug-in at 2 or 4 times the input's rate, between a high-quality "
                   "up- and down-sampler (libsoxr), so its harmonics alias less and a rate "
                   "below 24.8 kHz can be rendered as the plug-in is made for; --tail and "
                   "--preroll keep their length in time (default 1: the input's rate)")
        ->type_name("1|2|4")
        ->check(CLI::IsMember(std::vector<std::string>{"1", "2", "4"}));
    app.add_flag("-q,--quiet", o.quiet, "No progress bar and no summary; errors still show");
    app.add_flag("--demo", o.demo, "Render the built-in demo riff (what no INPUT renders)");
    // The comparison is exact, so "TPDF" is refused. An option left out stays empty, which
    // renderToOutput treats like "none", since it only asks whether the text is "tpdf".
    app.add_option("--dither", o.dither,
                   "tpdf: add triangular dither of one step before rounding to 8 or 16 bits, "
                   "from a fixed seed, so a render repeats (default none: rounded to "
                   "nearest; other depths are never dithered)")
        ->type_name("none|tpdf")
        ->check(CLI::IsMember({"none", "tpdf"}));
    app.add_option("--preset-name", o.presetName,
                   "The program name --save-preset stores (default: the loaded preset's, "
                   "else the saved file's name without its extension)")
        ->type_name("NAME");
    app.add_option("--list-programs", o.listPrograms,
                   "Print the programs of a bank file (.fxb), numbered as --program takes them")
        ->type_name("FILE|NAME");
    app.add_flag("-n,--no-clobber", o.noClobber,
                 "Leave an existing output alone: the file is not rendered, and a line says so");
    // As a factor on the samples this range runs from 0.000001 at -120 dB to 1000 at 60 dB.
    addBoundedOption(app, "--gain", o.gainDb,
                     "Change the input's level by DB before the plug-in (default 0)", "DB", -120.0,
                     60.0);
    // The callback records that the option was given. The number cannot tell by itself, because 0
    // is both the default of normalizeDbfs and a valid request for a peak at full scale.
    addBoundedOption(app, "--normalize", o.normalizeDbfs,
                     "Scale the plug-in's output so that its peak is DBFS (at most 0), as the "
                     "last step before the file is written",
                     "DBFS", -120.0, 0.0)
        ->each([&o](const std::string&) { o.normalize = true; });
    // Goes through a function so that `rate` stays without a value when the option is not given,
    // which renderToOutput reads as the input's rate and --analyze as its own default. Only
    // finiteness is checked here, because the same number serves two uses, rendering and
    // measuring.
    app.add_option_function<double>(
           "--rate", [&o](const double& hz) { o.rate = hz; },
           "The output file's rate, 8000 to 768000 Hz, converted by the resampler of "
           "--oversample (default: the input's); with --analyze, the rate to measure at "
           "(default 44100)")
        ->type_name("HZ")
        ->check(kFiniteNumber);
    // These options fill o.analysis. A picture path in it is what later turns the run from
    // rendering into measuring.
    analyze::addAnalyzeOptions(app, o.analysis);
}

} // namespace larkvane::render
