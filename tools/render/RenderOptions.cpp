/*
 * Declares the command line with CLI11 and ties its options to the fields of a RenderOptions.
 * describeOptions first sets the texts and defaults of the whole app, then adds the options one
 * after another; parsing happens later, when the caller runs the app, and fills the fields then.
 * Numbers with limits go through addBoundedOption, so a value out of range fails the parse. Texts
 * such as formats, bit depths and settings are stored as typed, and their meaning has to be
 * checked after the parse.
 */
#include "RenderOptions.h"

#include "core/PluginIdentity.h"

#include <CLI/CLI.hpp>

namespace larkvane::render {

namespace {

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
  larkvane-render -j 4 takes/*.wav -o rendered/
      every take into rendered/ under its own name, four at a time; each file's render is
      what rendering it alone gives, and a file that fails stops no other (exit status 1)

Without -o the output goes beside the input as NAME-larkvane.EXT. The output is written to a
temporary file and renamed when complete: a failed render leaves nothing behind and the input
is never overwritten. An output name's extension says what to write (.wav, .aiff, .flac, .ogg);
any other is refused unless --format says what to write. Progress, the summary and errors go to
standard error. Exit status: 0 done, 1 the render failed (with several inputs: any of them),
2 a usage error (the command line does not parse, or asks for a setting, format or bit depth
the tool does not know).)";

// A number the tool takes only from `low` to `high`.
template <typename T, typename Bound>
void addBoundedOption(CLI::App& app, const std::string& names, T& value, const std::string& help,
                      const std::string& typeName, Bound low, Bound high) {
    // Both ends of the range are allowed. The check converts the typed text to the type of the
    // bounds, so that type decides what is accepted: integer bounds would refuse "1.5". The two
    // bounds must have the same type, or Bound cannot be deduced.
    app.add_option(names, value, help)->type_name(typeName)->check(CLI::Range(low, high));
}

} // namespace

// CLI11 keeps references to the fields of `o`, so `o` must outlive the parse and must not move
// before it. A field whose option is not given keeps the value it had.
void describeOptions(CLI::App& app, RenderOptions& o) {
    app.description("Renders an audio file through the Larkvane plug-in, loading the built "
                    "module as a VST 2.4 host does.");
    app.name("larkvane-render");
    app.footer(kExamples);
    app.set_version_flag("--version", std::string("larkvane-render ") + kVersionText);
    // Applies only to options added afterwards, so it stands before the first one. Defaults are
    // therefore not printed automatically, and the help texts state them in words; changing a
    // default in RenderOptions means changing its text here too.
    app.option_defaults()->always_capture_default(false);
    // One line with the program's name, as every other error the tool prints.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("larkvane-render: ") + e.what() + " (see larkvane-render --help)\n";
    });

    // A name without dashes makes this a positional argument, and the vector lets it take several
    // files. They land in `inputs`, in the order typed; with none given it stays empty.
    app.add_option("INPUT", o.inputs,
                   "WAV, AIFF, FLAC or Ogg file, mono or stereo; - reads standard input "
                   "(default: the built-in demo; a pipe without - is not read). Several files "
                   "render one by one, each into the -o folder (or beside itself)")
        ->type_name("FILE");
    // type_name only changes the placeholder in the help. Whether the text means a file, a folder
    // or standard output is not decided here.
    app.add_option("-o,--output", o.output,
                   "Output file; its extension chooses the format; - writes standard output "
                   "(default: NAME-larkvane.EXT beside the input, or ./larkvane-demo.wav for "
                   "the demo). A name ending in / (or, with several inputs, any folder that "
                   "exists) is a folder that gets NAME.EXT of each input")
        ->type_name("FILE|DIR/");
    // kMostJobs is the upper limit, so 256 parses and 257 is a usage error.
    addBoundedOption(app, "-j,--jobs", o.jobs,
                     "With several inputs: render N files at once, each by an instance of its "
                     "own on a thread of its own (default 1)",
                     "N", 1, kMostJobs);
    // A vector option normally takes the arguments that follow it as well, so "--set sub=0.6
    // guitar.wav" would swallow the file name. With extra arguments off, one --set takes one
    // argument and repeated ones add up in order. No delimiter is set, so "a=0.9,b=0.5" arrives as
    // a single text that still has to be split at the comma.
    app.add_option("-s,--set", o.settings,
                   "Set a parameter by the name a host shows (any case) to a value from 0 to "
                   "1; several as NAME=VALUE,NAME=VALUE; repeatable")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    // The pointer is kept so that --program can name this option as its requirement.
    CLI::Option* preset =
        app.add_option("-p,--preset", o.preset,
                       "Load a host's preset: .fxp (chunk or parameter list) or .fxb (chunk "
                       "bank, or a bank of programs: its current program unless --program)")
            ->type_name("FILE");
    // Held as text because it may be a number or a name. needs() makes --program without --preset
    // a parse error; whether the preset is a bank holding such a program shows only when it is
    // loaded.
    app.add_option("--program", o.program,
                   "The program of a --preset bank to load: its number, counted from 1, or "
                   "its name in any case (default: the bank's current program)")
        ->type_name("NUMBER|NAME")
        ->needs(preset);
    app.add_option("--save-preset", o.savePreset,
                   "Save the resulting settings as an .fxp program file; an existing file that "
                   "is not a preset of this plug-in is kept unless --force")
        ->type_name("FILE");
    app.add_flag("-y,--force", o.force,
                 "Let --save-preset replace an existing file that is not a preset of this "
                 "plug-in (without it, such a file is kept and nothing is saved)");
    app.add_flag("-l,--list", o.list, "Print every parameter with its value and display text");
    app.add_flag("-d,--double", o.doublePath,
                 "Use the 64-bit path (default: the 32-bit path, dithered as in a DAW)");
    // The bounds are doubles so that fractions such as 0.5 pass the check.
    addBoundedOption(app, "-t,--tail", o.tailSeconds,
                     "Seconds of silence appended so the filters ring out (default 0)", "SECONDS",
                     0.0, 3600.0);
    // The lower limit of 1 matters to the render loop: with a block of 0 frames its pre-roll would
    // never count down. The upper limit is 1 << 20 = 1048576 frames.
    addBoundedOption(app, "-b,--block", o.blockFrames, "Frames per processing call (default 512)",
                     "FRAMES", 1, 1 << 20);
    // Counted from 1, so the default opens no instances beforehand, and the upper limit of 1000
    // means 999 of them.
    addBoundedOption(app, "--instance", o.instance,
                     "Render as the N-th instance made on its thread: N-1 are opened and closed "
                     "first, as a host that made others before may have done; the random seeds "
                     "of the noise and dither depend on it (default 1, at most 1000)",
                     "N", 1, kMostInstances);
    // The cast gives both bounds the type int64_t; a plain 0 would be an int and the call would
    // not compile.
    addBoundedOption(app, "--preroll", o.prerollFrames,
                     "Process FRAMES of silence before the input and leave their output out, as "
                     "a host that ran the plug-in before its bounce started did; the noise and "
                     "the compressor remember them (default 0)",
                     "FRAMES", int64_t(0), kMostPrerollFrames);
    app.add_option("-f,--format", o.format,
                   "Output container: wav, aiff, flac, ogg (default: from the output name's "
                   "extension, else the input's)")
        ->type_name("NAME");
    // Kept as text because "float" and "double" stand beside the numbers.
    app.add_option("--bits", o.bits,
                   "Output samples: 8, 16, 24, 32 (integer), float, double (default: the "
                   "input's where the format allows)")
        ->type_name("DEPTH");
    app.add_option("--plugin", o.plugin,
                   "The plug-in module to load (default: larkvane.so beside this program, "
                   "then in ../lib/vst, $VST_PATH, ~/.vst, /usr/local/lib/vst, /usr/lib/vst)")
        ->type_name("PATH");
    app.add_flag("-q,--quiet", o.quiet, "No progress bar and no summary; errors still show");
}

} // namespace larkvane::render
