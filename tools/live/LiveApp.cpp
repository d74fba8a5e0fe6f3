/*
 * Takes one run from its options to an exit status. runLiveApp settles the start values, builds
 * the engine and opens the JACK session; the main thread then waits in runUntilEnd while JACK's
 * thread plays and the command reader and window post changes. Controls carries the changed and
 * quit flags between them. At the end the reader and window go first, then the session closes, and
 * the settings are saved last, from an engine that is no longer running.
 */
#include "LiveApp.h"

#include "Commands.h"
#include "JackSession.h"
#include "LiveEngine.h"
#include "SettingsFile.h"
#include "StartSettings.h"
#include "StateReport.h"
#include "core/FactoryPresets.h"
#include "tools/render/RenderError.h"
#ifdef LARKVANE_LIVE_WINDOW
#include "LiveWindow.h"
#endif

#include <csignal>
#include <ctime>
#include <memory>
#include <optional>

namespace larkvane::live {

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The signals the main thread waits for; blocked before any other thread starts, so JACK's
// threads never take them.
sigset_t waitedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
        sigaddset(&set, s);
    }
    return set;
}

// The settings this run starts from, or the exit status that ends it first.
std::optional<ParameterValues> startValues(const LiveOptions& o, const std::string& path,
                                           int& status) {
    const LoadedSettings loaded = loadSettings(path);
    if (!loaded.warning.empty()) {
        sayLine(stderr, "larkvane: " + loaded.warning);
    }
    // Later sources override earlier ones: the saved settings, then the preset, then each setting
    // text in the order given.
    ParameterValues values = loaded.values;
    try {
        if (!o.preset.empty()) {
            values = withPreset(values, o.preset, o.program);
        } else if (!o.program.empty()) {
            // Thrown inside the try so that it is reported, and given its exit status, like any
            // other usage error.
            throw render::UsageError("--program picks from the bank --preset names");
        }
        for (const std::string& text : o.settings) {
            applySettingText(values, text);
        }
    } catch (const render::UsageError& e) {
        sayLine(stderr, std::string("larkvane: ") + e.what());
        status = kUsage;
        return std::nullopt;
    } catch (const render::RenderError& e) {
        sayLine(stderr, std::string("larkvane: ") + e.what());
        status = kFailed;
        return std::nullopt;
    }
    return values;
}

// A factory preset a MIDI program change selected since `seen`, said once.
void tellProgramChange(const LiveEngine& engine, uint32_t& seen, Controls& controls) {
    int program = -1;
    const AppliedChange applied = engine.appliedProgram(program);
    // The count moves with each selection. Two selections within one tick give a single line, for
    // the later one.
    if (applied.number == seen || program < 0) {
        return;
    }
    seen = applied.number;
    // A preset chosen by MIDI counts as a change made while running, so the settings are saved at
    // exit.
    controls.changed = true;
    sayLine(stdout, "larkvane: program " + std::to_string(program) + " (" +
                        kFactoryPresets[static_cast<std::size_t>(program)].programName +
                        ") from frame " + std::to_string(applied.frameTime));
}

// The window the options ask for, or none: one warning line when it cannot open.
class Window {
  public:
    Window(const LiveOptions& o, Controls& controls) {
        if (o.noGui) {
            return;
        }
#ifdef LARKVANE_LIVE_WINDOW
        std::string why;
        window_ = LiveWindow::open(controls, "Larkvane (" + o.clientName + ")", why);
        if (window_ == nullptr) {
            // The run goes on with window_ null, so a machine without a display can still play.
            sayLine(stderr, "larkvane: warning: no window (" + why +
                                "); playing on without "
                                "one (--no-gui says so)");
        }
#else
        (void)controls;
        sayLine(stderr, "larkvane: warning: this build has no window; playing on without one "
                        "(--no-gui says so)");
#endif
    }
    // False once the window was closed.
    bool idle() {
#ifdef LARKVANE_LIVE_WINDOW
        // No window counts as one still open, because false would end the run.
        return window_ == nullptr || window_->idle();
#else
        return true;
#endif
    }

  private:
#ifdef LARKVANE_LIVE_WINDOW
    std::unique_ptr<LiveWindow> window_;
#endif
};

// Waits for the end: a signal, quit, the window closed, or the server going away (returned,
// with its reason).
std::string runUntilEnd(JackSession& session, LiveEngine& engine, Controls& controls,
                        Window& window) {
    // These must be blocked already, as runLiveApp sees to, for sigtimedwait to collect them.
    const sigset_t signals = waitedSignals();
    // 20 ms: the longest a quit command, a lost server or a window event waits to be noticed,
    // apart from the work done in a turn.
    const timespec tick{0, 20L * 1000 * 1000};
    uint32_t programsSeen = 0;
    // Matches the engine's usual stereo state, so a line is printed only when mono begins or ends,
    // not at every start.
    bool mono = false;
    while (!controls.quit) {
        // Gives the signal's number, or -1 when the tick passes without one; the polling below is
        // done in either case.
        const int received = sigtimedwait(&signals, nullptr, &tick);
        tellProgramChange(engine, programsSeen, controls);
        if (engine.mono() != mono) {
            mono = engine.mono();
            sayLine(stdout, mono ? "larkvane: in_1 alone is connected: it feeds both channels"
                                 : "larkvane: in_1 and in_2 each feed their channel");
        }
        // SIGUSR1 asks for the state line and the run goes on; the other three signals end it.
        if (received == SIGUSR1) {
            sayLine(stdout, stateLine(session.figures(), engine));
        } else if (received > 0 || !window.idle()) {
            // Empty tells the caller that the end was wanted, not caused by the server.
            return {};
        }
        std::string gone = session.serverGone();
        if (!gone.empty()) {
            return gone;
        }
    }
    return {};
}

} // namespace

int runLiveApp(const LiveOptions& o) {
    const sigset_t signals = waitedSignals();
    // Threads inherit this mask, so it comes before JACK's are made. Unblocked, these signals
    // would by default kill the process before the settings are saved.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // With the signal ignored, printing to a pipe whose reader has gone fails as a write instead
    // of ending the run.
    std::signal(SIGPIPE, SIG_IGN);

    int status = 0;
    const std::string path = settingsPath();
    const std::optional<ParameterValues> start = startValues(o, path, status);
    if (!start) {
        return status;
    }
    // The first instance of the engine on this thread, as the renderer's is on its own.
    auto engine = std::make_unique<LiveEngine>(*start, 48000.0f);
    JackSession::OpenFailure failure{};
    std::string message;
    std::unique_ptr<JackSession> session =
        JackSession::open(o.clientName, *engine, failure, message);
    // The engine is declared before the session, so on each way out the session, which refers to
    // it, is destroyed first.
    if (session == nullptr || !session->activate(message)) {
        sayLine(stderr, "larkvane: " + message);
        return kFailed;
    }
    // Told now rather than at the end, when playing has gone on without it being kept.
    const std::string folderProblem = settingsFolderProblem(path);
    if (!folderProblem.empty()) {
        sayLine(stderr, "larkvane: warning: the settings will not be kept: " + folderProblem);
    }
    // Done after activate(), since JACK does not connect ports of an inactive client. A failed
    // connection is only a warning.
    for (const std::string& pair : o.connections) {
        const std::string warning = session->connect(pair);
        if (!warning.empty()) {
            sayLine(stderr, "larkvane: warning: " + warning);
        }
    }
    if (o.connectSystem) {
        for (const std::string& warning : session->connectSystem()) {
            sayLine(stderr, "larkvane: warning: " + warning);
        }
    }

    Controls controls{*engine, *session};
    std::string gone;
    {
        // This block ends the reader's thread before the session closes, because its commands use
        // the session. The window is declared later and so is destroyed earlier.
        std::unique_ptr<CommandReader> commands;
        if (o.commands) {
            commands = std::make_unique<CommandReader>(controls);
        }
        Window window(o, controls);
        gone = runUntilEnd(*session, *engine, controls, window);
    }
    // Taken before close(), after which figures() can give no rate, period or load.
    const std::string state = stateLine(session->figures(), *engine);
    session->close();
    sayLine(stdout, state);

    // Values given by options are meant for one run, so they are not written over the saved ones
    // unless something was changed while playing.
    const bool overridden = !o.preset.empty() || !o.settings.empty();
    std::string saved = "the settings were kept for this run only";
    if (!overridden || controls.changed) {
        try {
            // The callback has stopped, yet values() still returns a change that was posted and
            // not taken, so the last edit is kept.
            saveSettings(path, engine->values());
            saved = "the settings are saved in '" + path + "'";
        } catch (const render::RenderError& e) {
            sayLine(stderr, std::string("larkvane: ") + e.what());
            status = kFailed;
            saved = "the settings could not be saved";
        }
    }
    if (!gone.empty()) {
        sayLine(stderr, "larkvane: the JACK server went away (" + gone + "); " + saved);
        // A lost server is a failure even when the settings were saved.
        status = kFailed;
    }
    return status;
}

} // namespace larkvane::live
