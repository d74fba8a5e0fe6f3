/*
 * Plays prepared samples through the app over JACK and records what comes back, frame for frame.
 * The constructor opens a player and a recorder client, activates them and connects them around
 * the app, whose ports must already exist. start() then switches the server to freewheeling and
 * arms the player, whose next callback fixes the start frame both callbacks count from. record()
 * fills the recordings by that position until they are full, which finish() waits for before it
 * ends freewheeling.
 */
#include "Loopback.h"

#include <jack/midiport.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace livetest {

namespace {

jack_client_t* openClient(const char* name, const std::string& server) {
    jack_status_t status{};
    jack_client_t* client =
        jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                         &status, server.c_str());
    if (client == nullptr) {
        throw std::runtime_error(std::string("cannot open the test's client ") + name);
    }
    return client;
}

void link(jack_client_t* client, const std::string& from, const std::string& to) {
    if (jack_connect(client, from.c_str(), to.c_str()) != 0) {
        throw std::runtime_error("cannot connect " + from + " to " + to);
    }
}

} // namespace

Loopback::Loopback(LoopbackPlan plan) : plan_(std::move(plan)) {
    // Sized before activation because record() runs on JACK's thread and writes by index, without
    // ever growing them.
    recLeft_.assign(plan_.left.size(), 0.0f);
    recRight_.assign(plan_.left.size(), 0.0f);
    player_ = openClient("player", plan_.server);
    recorder_ = openClient("recorder", plan_.server);
    for (int c = 0; c < 2; ++c) {
        const std::string n = std::to_string(c + 1);
        playOut_[c] = jack_port_register(player_, ("out_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsOutput, 0);
        recordIn_[c] = jack_port_register(recorder_, ("in_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                          JackPortIsInput, 0);
    }
    playMidi_ =
        jack_port_register(player_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // JACK takes a process callback only while the client is inactive, and ports can be connected
    // only once it is active; hence callbacks, activation, links.
    jack_set_process_callback(player_, play, this);
    jack_set_process_callback(recorder_, record, this);
    if (jack_activate(player_) != 0 || jack_activate(recorder_) != 0) {
        throw std::runtime_error("cannot activate the test's clients");
    }
    const std::string& app = plan_.app;
    // in_2 first: the app never sees in_1 alone on the way to stereo.
    if (!plan_.right.empty()) {
        link(player_, "player:out_2", app + ":in_2");
    }
    link(player_, "player:out_1", app + ":in_1");
    link(player_, "player:midi_out", app + ":midi_in");
    link(recorder_, app + ":out_1", "recorder:in_1");
    link(recorder_, app + ":out_2", "recorder:in_2");
}

Loopback::~Loopback() {
    // Freewheeling is a state of the server, so it is ended here even if finish() was never
    // called. Closing the clients stops the callbacks before the buffers they use are destroyed.
    jack_set_freewheel(player_, 0);
    jack_client_close(player_);
    jack_client_close(recorder_);
}

void Loopback::start() {
    if (jack_set_freewheel(player_, 1) != 0) {
        throw std::runtime_error("the server does not freewheel");
    }
    // Armed only after the switch was accepted, so play() can't fix the start frame before that.
    armed_ = true;
}

bool Loopback::finish(int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!done_ && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Freewheeling ends on a timeout too; the result tells whether the recording was completed.
    jack_set_freewheel(player_, 0);
    return done_;
}

int64_t Loopback::position(jack_client_t* client) const {
    // Frame times wrap at 2^32; the difference read as signed is right within 12 hours.
    return static_cast<int32_t>(jack_last_frame_time(client) - start_.load());
}

int Loopback::play(jack_nframes_t frames, void* self) {
    auto& l = *static_cast<Loopback*>(self);
    if (l.armed_ && !l.started_) {
        // The start lies one period ahead: with 256 frames this period begins at -256 and stays
        // silent, and sample 0 falls on the first frame of the next. The recorder therefore misses
        // nothing if it already ran in this cycle. start_ is set before started_, as record()
        // reads it once it sees the flag.
        l.start_ = jack_last_frame_time(l.player_) + frames;
        l.started_ = true;
    }
    void* midi = jack_port_get_buffer(l.playMidi_, frames);
    // A MIDI output buffer must be cleared in every cycle, or it could send old events again.
    jack_midi_clear_buffer(midi);
    const std::vector<float>* sources[2] = {&l.plan_.left,
                                            l.plan_.right.empty() ? &l.plan_.left : &l.plan_.right};
    // Until the start the position is so far below zero that the samples are silence and no
    // program change falls in the period.
    const int64_t first = l.started_ ? l.position(l.player_) : -(int64_t{1} << 40);
    const auto length = static_cast<int64_t>(l.plan_.left.size());
    for (int c = 0; c < 2; ++c) {
        auto* out = static_cast<float*>(jack_port_get_buffer(l.playOut_[c], frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            const int64_t at = first + i;
            out[i] = at >= 0 && at < length ? (*sources[c])[static_cast<std::size_t>(at)] : 0.0f;
        }
    }
    if (l.plan_.programAt >= 0 && l.plan_.programAt >= first &&
        l.plan_.programAt < first + frames) {
        const jack_midi_data_t change[2] = {0xC0, static_cast<jack_midi_data_t>(l.plan_.program)};
        // The event time is an offset within the period: for programAt 1000 and a period from 768
        // to 1023 it is 232.
        jack_midi_event_write(midi, static_cast<jack_nframes_t>(l.plan_.programAt - first), change,
                              2);
    }
    // From slowFrom on, each period sleeps in the callback, which holds back a freewheeling server
    // until released_ is set. A negative slowFrom turns this off.
    if (l.plan_.slowFrom >= 0 && first >= l.plan_.slowFrom && !l.released_) {
        l.reached_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

int Loopback::record(jack_nframes_t frames, void* self) {
    auto& l = *static_cast<Loopback*>(self);
    if (!l.started_) {
        return 0;
    }
    // Both clients see the same frame time in a cycle, so index k holds what arrived in the frame
    // in which sample k was played; any delay in the app stays visible.
    const int64_t first = l.position(l.recorder_);
    const auto length = static_cast<int64_t>(l.recLeft_.size());
    std::vector<float>* into[2] = {&l.recLeft_, &l.recRight_};
    for (int c = 0; c < 2; ++c) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(l.recordIn_[c], frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            const int64_t at = first + i;
            if (at >= 0 && at < length) {
                (*into[c])[static_cast<std::size_t>(at)] = in[i];
            }
        }
    }
    // Set after both channels are copied, so the recordings are full once finish() returns true.
    // With 1000 samples and periods of 256, the fourth stores 232 frames and ends at 1024.
    if (first + frames >= length) {
        l.done_ = true;
    }
    return 0;
}

} // namespace livetest
