#pragma once

#include "LiveEngine.h"

#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace larkvane::live {

// What the server says about the session, for the state line.
struct ServerFigures {
    uint32_t sampleRate = 0;
    uint32_t period = 0;
    float dspLoad = 0.0f; // percent
    uint64_t xruns = 0;
};

// The app's JACK client: ports in_1, in_2, out_1, out_2 and midi_in under the client's name,
// the engine in its process callback, and the server's notices turned into atomics the main
// thread reads.
class JackSession {
  public:
    enum class OpenFailure { none, noServer, nameTaken, other };

    // Null with `failure` and a message when no client can be opened or its ports made.
    static std::unique_ptr<JackSession> open(const std::string& name, LiveEngine& engine,
                                             OpenFailure& failure, std::string& message);
    ~JackSession();
    JackSession(const JackSession&) = delete;
    JackSession& operator=(const JackSession&) = delete;

    // Starts the process callback; false with a message when the server refuses.
    bool activate(std::string& message);
    // Connects PORT=PORT, either way round; a name without ':' is one of ours. Empty on
    // success, else the warning.
    std::string connect(const std::string& pair);
    // The first capture port to in_1, the first two playback ports to out_1 and out_2; the
    // warnings for what was not there.
    std::vector<std::string> connectSystem();

    // Empty while the server is there; else why it went away.
    std::string serverGone() const;
    ServerFigures figures() const;

    // Stops the callback and leaves the server; later calls do nothing.
    void close();

  private:
    JackSession(jack_client_t* client, LiveEngine& engine);
    bool makePorts(std::string& message);
    std::string fullName(const std::string& port) const;
    void noteConnections();

    static int process(jack_nframes_t frames, void* self) noexcept;
    static int sampleRateChanged(jack_nframes_t rate, void* self) noexcept;
    static int xrun(void* self) noexcept;
    static void portConnected(jack_port_id_t a, jack_port_id_t b, int connect, void* self) noexcept;
    static void shutDown(jack_status_t code, const char* reason, void* self) noexcept;

    jack_client_t* client_;
    LiveEngine& engine_;
    jack_port_t* in1_ = nullptr;
    jack_port_t* in2_ = nullptr;
    jack_port_t* out1_ = nullptr;
    jack_port_t* out2_ = nullptr;
    jack_port_t* midi_ = nullptr;
    std::atomic<uint64_t> xruns_{0};
    std::atomic<bool> gone_{false};
    char goneReason_[256] = {};
    bool active_ = false;
};

} // namespace larkvane::live
