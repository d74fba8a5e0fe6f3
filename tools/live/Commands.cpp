/*
 * Turns lines of standard input into actions on the running engine and answers them. A
 * CommandReader thread gathers bytes into lines and hands each to runCommand, which changes
 * parameters, switches bypass or mute, prints the state or raises the quit flag. Parameter changes
 * go through changeAndAnswer, which holds up the reading thread until the audio has taken them, so
 * commands run one after another.
 */
#include "Commands.h"

#include "StartSettings.h"
#include "StateReport.h"
#include "core/FactoryPresets.h"
#include "tools/render/RenderError.h"

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace larkvane::live {

namespace {

// Long enough for a server far behind; the audio normally takes a change within a period.
constexpr auto kLongestWait = std::chrono::seconds(10);

// Text of blanks alone gives an empty string. "\r" counts as blank, so lines ended by CR LF work:
// "  set a=1\r" has its first kept character at 2 and its last at 8, giving 7 characters.
std::string trimmed(const std::string& text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// The answer to a change, once the audio has taken it.
void changeAndAnswer(Controls& c, const ParameterValues& values, const std::string& what) {
    const uint32_t number = c.engine.change(values);
    c.changed = true;
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    AppliedChange applied = c.engine.appliedChange();
    // A number at or above ours is enough, as a later change from the editor may be taken in place
    // of this one. A lost server ends the wait early, since no period would come to take it.
    while (applied.number < number && c.session.serverGone().empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        applied = c.engine.appliedChange();
    }
    if (applied.number < number) {
        sayLine(stdout, "larkvane: " + what + " (not yet taken by the audio)");
        return;
    }
    sayLine(stdout, "larkvane: " + what + " from frame " + std::to_string(applied.frameTime));
}

bool onOff(const std::string& word, bool& on) {
    on = word == "on";
    return word == "on" || word == "off";
}

} // namespace

void runCommand(const std::string& line, Controls& c) {
    const std::string command = trimmed(line);
    const std::size_t space = command.find(' ');
    const std::string verb = command.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : trimmed(command.substr(space));
    bool on = false;
    if (verb.empty()) {
        return;
    }
    if (verb == "set" && !rest.empty()) {
        // Starts from the values in force, so parameters not named in the command keep theirs. The
        // edits go to a copy, so a list that fails halfway changes nothing.
        ParameterValues values = c.engine.values();
        try {
            applySettingText(values, rest);
        } catch (const render::UsageError& e) {
            sayLine(stderr, "larkvane: " + std::string(e.what()).substr(2));
            return;
        }
        changeAndAnswer(c, values, "set " + rest);
    } else if (verb == "program" && !rest.empty() &&
               rest.find_first_not_of("0123456789") == std::string::npos && rest.size() < 4 &&
               std::atoi(rest.c_str()) < static_cast<int>(kFactoryPresets.size())) {
        // One to three digits below the preset count reach this line, so atoi cannot overflow and
        // the index is in range.
        const FactoryPreset& preset =
            kFactoryPresets[static_cast<std::size_t>(std::atoi(rest.c_str()))];
        changeAndAnswer(c, preset.values, "program " + rest + " (" + preset.programName + ")");
    } else if (verb == "bypass" && onOff(rest, on)) {
        // Bypass and mute are answered without waiting for a period, and leave c.changed alone:
        // they give no reason to save the settings.
        c.engine.setBypass(on);
        sayLine(stdout, "larkvane: bypass " + rest);
    } else if (verb == "mute" && onOff(rest, on)) {
        c.engine.setMute(on);
        sayLine(stdout, "larkvane: mute " + rest);
    } else if (verb == "report" && rest.empty()) {
        sayLine(stdout, stateLine(c.session.figures(), c.engine));
    } else if (verb == "quit" && rest.empty()) {
        c.quit = true;
    } else {
        sayLine(stderr, "larkvane: '" + command +
                            "' is no command: set NAME=VALUE,..., program "
                            "0 to " +
                            std::to_string(kFactoryPresets.size() - 1) +
                            ", bypass on|off, mute on|off, report, quit");
    }
}

// The thread starts in this initialiser, so thread_ must stay the last member: readLines() uses
// stop_ and controls_ at once.
CommandReader::CommandReader(Controls& controls)
    : controls_(controls), thread_([this] { readLines(); }) {}

// The join waits for the current poll, up to 100 ms, and for a command still waiting on the audio.
CommandReader::~CommandReader() {
    stop_ = true;
    thread_.join();
}

void CommandReader::readLines() {
    std::string pending;
    while (!stop_) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, 100);
        if (ready <= 0) {
            continue;
        }
        char bytes[512];
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        // End of input ends the reading but not the app, which plays on without commands.
        if (got <= 0) {
            return;
        }
        pending.append(bytes, static_cast<std::size_t>(got));
        // One read may hold several lines or part of one: "report\nqu" runs report and keeps "qu"
        // for the next read.
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n')) {
            runCommand(pending.substr(0, end), controls_);
            pending.erase(0, end + 1);
        }
    }
}

} // namespace larkvane::live
