/*
 * Tells CLI11 which options the app takes and where their values go. The app-wide rules are set
 * first, then the options are bound by reference to the fields of the caller's LiveOptions, so
 * that object must live until the caller has parsed the command line. The validators look only at
 * the form of a text: whether a port or a preset exists is not checked here.
 */
#include "LiveOptions.h"

#include "core/PluginIdentity.h"

#include <CLI/CLI.hpp>

namespace larkvane::live {

namespace {

const char* const kExamples = R"(Examples:
  larkvane --connect-system
      guitar on the first capture port, both outputs on the first two playback ports
  larkvane --preset "heavy and bright" --set output=0.6
      a factory preset with a quieter output, for this run only
  larkvane -n amp2 --connect in_1=system:capture_2 --connect out_1=system:playback_1
      a second instance under its own name, connected port by port
  pw-jack larkvane --connect-system
      the same on a desktop that runs PipeWire

Nothing is connected unless asked. With only in_1 connected, it feeds both channels.
Program changes on the midi_in port select the factory presets: 0 Default, 1 Clean and dark,
2 Heavy and bright. The last settings are kept in $XDG_CONFIG_HOME/larkvane/settings
(~/.config/larkvane/settings); --preset and --set override them for one run: the file keeps
what it held unless a setting is changed while the app runs.

Commands on standard input (with --commands), one a line:
  set NAME=VALUE,...   change parameters, from the next period on
  program N            select factory preset N (counted from 0, as MIDI counts)
  bypass on|off        the input unchanged at the outputs
  mute on|off          silence at the outputs
  report               print the state line
  quit                 end as SIGINT does

SIGUSR1 prints the state line (sample rate, period, DSP load, xruns since start) on standard
output; it is printed at exit too.

Exit status:
  0        ended by SIGINT, SIGTERM, SIGHUP, quit or closing the window, the settings saved
  1        no JACK server, the server went away, or the settings could not be saved
  2        the command line is wrong: nothing was started)";

// "A=B" with text on both sides.
const CLI::Validator kPortPair(
    [](std::string& text) {
        // The first '=' splits the pair. "in_1=system:capture_2" has it at index 4 with text on
        // both sides, so it passes; "=x" fails at index 0 and "in_1=" fails because nothing
        // follows index 4. A returned text is the error for CLI11, an empty one means accepted.
        const std::size_t equals = text.find('=');
        return equals == std::string::npos || equals == 0 || equals + 1 == text.size()
                   ? "'" + text + "' is not PORT=PORT"
                   : std::string();
    },
    "", "port pair");

} // namespace

void describeOptions(CLI::App& app, LiveOptions& o) {
    app.description("Plays the Larkvane guitar amp and cabinet live, as a JACK client.");
    app.name("larkvane");
    app.footer(kExamples);
    app.set_version_flag("--version", std::string("larkvane ") + kVersionText);
    // Option defaults reach only options added afterwards, so this stays above the add_option
    // calls. The help then shows no captured values, which is why the texts below spell out their
    // defaults by hand.
    app.option_defaults()->always_capture_default(false);
    // Replaces CLI11's own failure text with a single line that ends in a newline.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("larkvane: ") + e.what() + " (see larkvane --help)\n";
    });

    app.add_option("-n,--name", o.clientName,
                   "The JACK client name, which names the ports NAME:in_1 ... (default "
                   "larkvane)")
        ->type_name("NAME")
        ->check(CLI::Validator(
            [](std::string& text) {
                // JACK writes a full port name as CLIENT:PORT, so a colon inside the client name
                // would make the split ambiguous.
                return text.empty() || text.find(':') != std::string::npos
                           ? std::string("a client name is not empty and has no ':'")
                           : std::string();
            },
            "", "client name"));
    app.add_option("-p,--preset", o.preset,
                   "Start from a preset: a factory preset by name (clean-and-dark, \"Heavy and "
                   "bright\"), a host's .fxp or .fxb file, or a name that finds one installed")
        ->type_name("FILE|NAME");
    // Counted from 1, unlike the program command and MIDI program changes, which count from 0. The
    // field is a text because a name is accepted too.
    app.add_option("--program", o.program,
                   "The program of a --preset bank: its number, counted from 1, or its name "
                   "(default: the bank's current program)")
        ->type_name("NUMBER|NAME");
    // A vector option would otherwise go on taking the arguments that follow it. With extra
    // arguments off, each -s takes one text, and repeating it appends to the vector in command
    // line order.
    app.add_option("-s,--set", o.settings,
                   "Set a parameter by the name a host shows (any case) to a value from 0 to "
                   "1; several as NAME=VALUE,NAME=VALUE; repeatable")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("-c,--connect", o.connections,
                   "Connect two ports, in either order (one of ours by its short name, in_1, "
                   "or in full); repeatable")
        ->type_name("PORT=PORT")
        ->allow_extra_args(false)
        ->check(kPortPair);
    app.add_flag("--connect-system", o.connectSystem,
                 "Connect the first capture port to in_1 and the first two playback ports to "
                 "out_1 and out_2");
    app.add_flag("--no-gui", o.noGui,
                 "Run without a window (a pedalboard computer); without this, the window shows "
                 "the editor, the JACK state, bypass and mute");
    app.add_flag("--commands", o.commands, "Read commands from standard input, one a line (below)");
}

} // namespace larkvane::live
