#pragma once

// A player and a recorder client of the test's own around the app, player -> app -> recorder,
// so JACK runs the three in that order within each period. Both index their buffers by the
// period's frame time less the start frame the player picked: the recording is aligned with
// the file to the sample, with no latency to guess.

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace livetest {

struct LoopbackPlan {
    std::string server;
    std::string app;                // the app's client name
    std::vector<float> left, right; // right empty: a mono file, played into in_1 alone
    int64_t slowFrom = -1;          // from this file frame, the player waits 2 ms a period
                                    // until release(): time for a command to reach the app
    int64_t programAt = -1;         // a MIDI program change at this file frame
    int program = 0;
};

class Loopback {
  public:
    explicit Loopback(LoopbackPlan plan);
    ~Loopback();
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;

    // Freewheel on and the file started a period ahead; ends at once.
    void start();
    bool reachedSlowStretch() const { return reached_.load(); }
    void release() { released_ = true; }
    // Until the whole file is recorded (false on timeout); freewheel off again.
    bool finish(int timeoutSeconds = 60);

    uint32_t startFrame() const { return start_.load(); }
    const std::vector<float>& recorded(int channel) const {
        return channel == 0 ? recLeft_ : recRight_;
    }
    std::size_t frames() const { return plan_.left.size(); }

  private:
    static int play(jack_nframes_t frames, void* self);
    static int record(jack_nframes_t frames, void* self);
    // The file frame of the period's first frame: negative before the start.
    int64_t position(jack_client_t* client) const;

    LoopbackPlan plan_;
    jack_client_t* player_ = nullptr;
    jack_client_t* recorder_ = nullptr;
    jack_port_t* playOut_[2] = {};
    jack_port_t* playMidi_ = nullptr;
    jack_port_t* recordIn_[2] = {};
    std::vector<float> recLeft_, recRight_;
    std::atomic<bool> armed_{false};
    std::atomic<bool> started_{false};
    std::atomic<uint32_t> start_{0};
    std::atomic<bool> reached_{false};
    std::atomic<bool> released_{false};
    std::atomic<bool> done_{false};
};

} // namespace livetest
