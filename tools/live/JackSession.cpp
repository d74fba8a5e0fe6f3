/*
 * Runs the engine as a JACK client. open() creates the client, registers its ports and sets the
 * callbacks; activate() starts them, and connect() can then link ports. JACK calls the static
 * functions with the session as self, and these pass MIDI and audio to the engine and note xruns
 * and a lost server in atomics that serverGone() and figures() read. The session holds the engine
 * by reference, so it must be closed before the engine goes.
 */
#include "JackSession.h"

#include <jack/midiport.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace larkvane::live {

namespace {

// libjack prints its own lines for what the app reports in one of its own.
void quiet(const char*) {}

// The status byte of a MIDI program change on the first channel; the low four bits carry the
// channel.
constexpr unsigned char kProgramChange = 0xC0;

// jackd2 refuses an exact name that is taken with a plain server error: ask under another name.
bool clientExists(const std::string& name) {
    jack_status_t status{};
    // The probe does not insist on its exact name, so a second probe at the same moment is renamed
    // rather than refused.
    jack_client_t* probe = jack_client_open("larkvane-name-check", JackNoStartServer, &status);
    if (probe == nullptr) {
        return false;
    }
    // Null when no client has that name; otherwise the string is ours to free with jack_free.
    char* uuid = jack_get_uuid_for_client_name(probe, name.c_str());
    const bool exists = uuid != nullptr;
    jack_free(uuid);
    jack_client_close(probe);
    return exists;
}

} // namespace

std::unique_ptr<JackSession> JackSession::open(const std::string& name, LiveEngine& engine,
                                               OpenFailure& failure, std::string& message) {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    // JackUseExactName makes a taken name fail instead of being altered by the server, and
    // JackNoStartServer keeps libjack from launching a server.
    jack_client_t* client = jack_client_open(
        name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
    if (client == nullptr) {
        // The missing server is tested first, since clientExists() needs a server to ask.
        if ((status & JackServerFailed) != 0) {
            failure = OpenFailure::noServer;
            message = "no JACK server is running: start one (jackd -d alsa, or qjackctl), or "
                      "run the app under PipeWire's JACK as pw-jack larkvane";
        } else if ((status & JackNameNotUnique) != 0 || clientExists(name)) {
            failure = OpenFailure::nameTaken;
            message = "a JACK client named '" + name + "' is running already; -n NAME gives " +
                      "this one another name";
        } else {
            failure = OpenFailure::other;
            char code[32];
            std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(status));
            message = std::string("the JACK server refused the client (status ") + code + ")";
        }
        return nullptr;
    }
    // The session owns the client from here on, so a failure in makePorts closes it through the
    // destructor.
    std::unique_ptr<JackSession> session(new JackSession(client, engine));
    if (!session->makePorts(message)) {
        failure = OpenFailure::other;
        return nullptr;
    }
    failure = OpenFailure::none;
    return session;
}

JackSession::JackSession(jack_client_t* client, LiveEngine& engine)
    : client_(client), engine_(engine) {}

JackSession::~JackSession() {
    close();
}

bool JackSession::makePorts(std::string& message) {
    const auto audio = [this](const char* name, unsigned long flags) {
        return jack_port_register(client_, name, JACK_DEFAULT_AUDIO_TYPE, flags, 0);
    };
    in1_ = audio("in_1", JackPortIsInput);
    in2_ = audio("in_2", JackPortIsInput);
    out1_ = audio("out_1", JackPortIsOutput);
    out2_ = audio("out_2", JackPortIsOutput);
    midi_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (in1_ == nullptr || in2_ == nullptr || out1_ == nullptr || out2_ == nullptr ||
        midi_ == nullptr) {
        message = "the JACK server refused the ports";
        return false;
    }
    // The engine was built with a rate chosen before the server was known; this gives it the real
    // one before the first period, and the callback below follows later changes.
    engine_.setSampleRate(static_cast<float>(jack_get_sample_rate(client_)));
    // JACK wants callbacks set before the client is activated, so they belong here and not after
    // activate().
    jack_set_process_callback(client_, process, this);
    jack_set_sample_rate_callback(client_, sampleRateChanged, this);
    jack_set_xrun_callback(client_, xrun, this);
    jack_set_port_connect_callback(client_, portConnected, this);
    jack_on_info_shutdown(client_, shutDown, this);
    return true;
}

bool JackSession::activate(std::string& message) {
    if (jack_activate(client_) != 0) {
        message = "the JACK server refused to start the client";
        return false;
    }
    // Tells close() that there is a running callback to stop.
    active_ = true;
    return true;
}

std::string JackSession::fullName(const std::string& port) const {
    // For a client named live, "in_1" becomes "live:in_1", while "system:capture_1" stays as it
    // is.
    return port.find(':') == std::string::npos
               ? std::string(jack_get_client_name(client_)) + ":" + port
               : port;
}

// Needs an active client, as JACK connects only ports whose clients are active.
std::string JackSession::connect(const std::string& pair) {
    const std::size_t equals = pair.find('=');
    const std::string a = fullName(pair.substr(0, equals));
    const std::string b = fullName(pair.substr(equals + 1));
    jack_port_t* portA = jack_port_by_name(client_, a.c_str());
    jack_port_t* portB = jack_port_by_name(client_, b.c_str());
    for (const auto& [port, name] : {std::pair{portA, a}, std::pair{portB, b}}) {
        if (port == nullptr) {
            return "--connect " + pair + ": there is no port '" + name + "'";
        }
    }
    // jack_connect wants the sending port first. For "in_1=system:capture_1" the left port is an
    // input, so the right one becomes the source. Two ports of the same direction are left for the
    // server to refuse.
    const bool aSends = (jack_port_flags(portA) & JackPortIsOutput) != 0;
    const std::string& source = aSends ? a : b;
    const std::string& destination = aSends ? b : a;
    const int result = jack_connect(client_, source.c_str(), destination.c_str());
    // EEXIST means the two are connected already, which is what was asked for.
    if (result != 0 && result != EEXIST) {
        return "--connect " + pair + ": the server cannot connect '" + source + "' to '" +
               destination + "'";
    }
    return {};
}

std::vector<std::string> JackSession::connectSystem() {
    std::vector<std::string> warnings;
    const auto physical = [this](unsigned long direction) {
        std::vector<std::string> names;
        if (const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                                JackPortIsPhysical | direction)) {
            // The array ends with a null pointer. The names are copied because the array is freed
            // below; a null array, when no port matches, leaves the list empty.
            for (const char** p = ports; *p != nullptr; ++p) {
                names.emplace_back(*p);
            }
            jack_free(static_cast<void*>(ports));
        }
        return names;
    };
    // Directions are seen from the client: a capture port of the hardware sends into the graph and
    // is therefore an output.
    const std::vector<std::string> capture = physical(JackPortIsOutput);
    const std::vector<std::string> playback = physical(JackPortIsInput);
    const auto link = [&](const std::string& from, const std::string& to) {
        const std::string warning = connect(from + "=" + to);
        if (!warning.empty()) {
            warnings.push_back(warning);
        }
    };
    if (capture.empty()) {
        warnings.emplace_back("--connect-system: the server has no capture port");
    } else {
        // Only in_1 is linked, so with in_2 left free noteConnections() turns the engine to mono.
        link(capture.front(), "in_1");
    }
    if (playback.empty()) {
        warnings.emplace_back("--connect-system: the server has no playback port");
    }
    // A single playback port gets out_1 and leaves out_2 unconnected, without a warning.
    for (std::size_t i = 0; i < playback.size() && i < 2; ++i) {
        link(i == 0 ? "out_1" : "out_2", playback[i]);
    }
    return warnings;
}

std::string JackSession::serverGone() const {
    // The acquire pairs with the release in shutDown(), so the reason text is complete once gone_
    // reads true.
    if (!gone_.load(std::memory_order_acquire)) {
        return {};
    }
    // An empty result would mean that the server is still there, so a missing reason needs words
    // of its own.
    return goneReason_[0] != '\0' ? goneReason_ : "no reason given";
}

ServerFigures JackSession::figures() const {
    ServerFigures f;
    f.xruns = xruns_.load(std::memory_order_relaxed);
    // Without a client or a server there is nobody to ask: the rate, period and load stay 0, and
    // the xrun count is still given.
    if (client_ == nullptr || gone_.load(std::memory_order_acquire)) {
        return f;
    }
    f.sampleRate = jack_get_sample_rate(client_);
    f.period = jack_get_buffer_size(client_);
    f.dspLoad = jack_cpu_load(client_);
    return f;
}

void JackSession::close() {
    if (client_ == nullptr) {
        return;
    }
    // Deactivating first ends process() before the client is freed. With the server gone there is
    // nothing to deactivate, but the client must still be closed.
    if (active_ && !gone_.load(std::memory_order_acquire)) {
        jack_deactivate(client_);
    }
    jack_client_close(client_);
    // Makes a second call, such as the destructor's after an explicit close(), return at once.
    client_ = nullptr;
    active_ = false;
}

void JackSession::noteConnections() {
    // Mono needs in_1 connected and in_2 free; in_2 alone, or neither, counts as stereo.
    engine_.setMono(jack_port_connected(in1_) > 0 && jack_port_connected(in2_) == 0);
}

// Called by JACK on its realtime thread once a period, so nothing here may block. Program changes
// come before the audio, and the engine then takes a posted change, which therefore wins over a
// preset selected in the same period.
int JackSession::process(jack_nframes_t frames, void* self) noexcept {
    auto& s = *static_cast<JackSession*>(self);
    const jack_nframes_t frameTime = jack_last_frame_time(s.client_);
    void* midi = jack_port_get_buffer(s.midi_, frames);
    const uint32_t events = jack_midi_get_event_count(midi);
    for (uint32_t i = 0; i < events; ++i) {
        jack_midi_event_t event{};
        // The mask drops the channel, so all sixteen are obeyed: 0xC3 & 0xF0 is 0xC0. The program
        // number is the second byte, hence the size test.
        if (jack_midi_event_get(&event, midi, i) == 0 && event.size >= 2 &&
            (event.buffer[0] & 0xF0) == kProgramChange) {
            // The event's place within the period is not used: the preset shapes the whole period
            // from its first frame. Numbers beyond the bank are ignored by the engine.
            s.engine_.selectFactoryPreset(event.buffer[1] & 0x7F, frameTime);
        }
    }
    Cycle cycle{};
    cycle.in1 = static_cast<const float*>(jack_port_get_buffer(s.in1_, frames));
    cycle.in2 = static_cast<const float*>(jack_port_get_buffer(s.in2_, frames));
    cycle.out1 = static_cast<float*>(jack_port_get_buffer(s.out1_, frames));
    cycle.out2 = static_cast<float*>(jack_port_get_buffer(s.out2_, frames));
    cycle.frames = frames;
    cycle.frameTime = frameTime;
    s.engine_.process(cycle);
    // Any other value would make JACK drop the client.
    return 0;
}

int JackSession::sampleRateChanged(jack_nframes_t rate, void* self) noexcept {
    static_cast<JackSession*>(self)->engine_.setSampleRate(static_cast<float>(rate));
    return 0;
}

int JackSession::xrun(void* self) noexcept {
    static_cast<JackSession*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackSession::portConnected(jack_port_id_t, jack_port_id_t, int, void* self) noexcept {
    // Connections anywhere in the graph arrive here, so the state is worked out afresh from our
    // own ports and the arguments are not needed.
    static_cast<JackSession*>(self)->noteConnections();
}

void JackSession::shutDown(jack_status_t, const char* reason, void* self) noexcept {
    auto& s = *static_cast<JackSession*>(self);
    if (reason != nullptr) {
        // A longer reason is cut to 255 characters and the terminator.
        std::snprintf(s.goneReason_, sizeof s.goneReason_, "%s", reason);
    }
    // Must come after the text is written, as readers look at goneReason_ once this is true.
    s.gone_.store(true, std::memory_order_release);
}

} // namespace larkvane::live
