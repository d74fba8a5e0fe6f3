#pragma once

// Runs the live app as a user does, against a JACK server each test starts on a name of its own
// and stops again, whatever the outcome.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace livetest {

// A child process with pipes on its standard streams; killed (SIGKILL) if still running when
// this ends, and killed by the kernel when the test process dies.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void send(const std::string& text);
    void closeInput();
    // Waits until standard output holds a line containing `text`; that line, or empty on timeout.
    std::string waitForOutput(const std::string& text,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for the end (SIGKILL after the timeout): the exit status, or 128 + signal.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool running();
    std::string out();
    std::string err();

  private:
    void collect(int fd, std::string& into);

    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = -1;
    bool ended_ = false;
    std::mutex lock_;
    std::condition_variable grew_;
    std::string out_;
    std::string err_;
    int streamsEnded_ = 0;
    std::thread outReader_;
    std::thread errReader_;
};

// jackd2 with its dummy backend, on a server name no other test uses; the environment that
// points a client at it.
class JackServer {
  public:
    JackServer(int sampleRate, int period);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& name() const { return name_; }
    // JACK_DEFAULT_SERVER=name, for a child.
    std::string environment() const { return "JACK_DEFAULT_SERVER=" + name_; }
    // Makes this process's own clients find the server.
    void pointHere() const;
    void kill();
    std::string log();

  private:
    std::string name_;
    std::unique_ptr<ChildProcess> process_;
};

// A scratch folder for the settings, named by XDG_CONFIG_HOME.
std::string configEnvironment(const std::string& folder);

// The app on `server`, with --no-gui --commands, the name `client` and `extra` options.
std::vector<std::string> appArgs(const std::string& client, const std::vector<std::string>& extra);

// The number after `key` in `line` ("from frame 4096"), or -1.
int64_t numberAfter(const std::string& line, const std::string& key);

// The frames processed that the app's state line (asked for by a report command) counts; -1
// when no line comes. framesOnceRunning waits while it is 0: a server may start the graph late.
int64_t framesProcessed(ChildProcess& app);
int64_t framesOnceRunning(ChildProcess& app);

std::string appPath();
std::string sourcePath(const std::string& relative);

} // namespace livetest
