/*
 * Starts programs as child processes, collects what they print, and builds a JACK server and the
 * app's command line on top of that. A ChildProcess forks in its constructor, and two reader
 * threads append the output to strings guarded by one lock, waking callers that wait for a line or
 * for the end. The exit status can be reaped only once, so wait() and running() both store it for
 * later calls. JackServer wraps such a child running jackd and returns from its constructor only
 * once a client could connect. The frame helpers talk to the app through its input and output
 * lines.
 */
#include "LiveHarness.h"

#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; the children's environment is built from it.
extern char** environ;

// LeakSanitizer, in the test programs themselves: libjack's metadata store (Berkeley DB) keeps
// what it allocated for the life of the process, after the last client has closed.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks for this name
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdb-5.3.so\n";
}

namespace livetest {

namespace {

// The result points into `texts`, which must stay alive and unchanged while it is used. The
// closing null is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& t : texts) {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

void quiet(const char*) {}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    std::vector<std::string> argTexts = args;
    std::vector<std::string> envTexts;
    // The given variables replace the inherited ones of their names.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so a given "PATH=/x" replaces "PATH=/usr/bin" but not
        // "PATHEXT=1".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : environment) {
            replaced = replaced || given.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            envTexts.push_back(entry);
        }
    }
    envTexts.insert(envTexts.end(), environment.begin(), environment.end());
    // Built before the fork: other threads may hold the allocator's lock at that moment, so the
    // child must not allocate between fork and execve.
    std::vector<char*> argv = pointers(argTexts);
    std::vector<char*> envp = pointers(envTexts);
    int in[2];
    int out[2];
    int err[2];
    // Close-on-exec keeps these ends out of other children. One that inherited a write end would
    // hold the stream open, and its reader would not see the end. The copies dup2 makes in the
    // child lack the flag, so they survive execve.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipes");
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Ends with the test, however the test ends: SIGKILL, since a freewheeling jackd whose
        // clients died may never act on SIGTERM, and would hold its server slot.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would come any more; the changed
        // parent id reveals that case.
        if (getppid() != parent) {
            _exit(127);
        }
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // A signal mask survives execve, so signals blocked in the test's thread would stay
        // blocked in the new program, SIGTERM among them.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // The parent must drop its copies of the child's ends: while it held a write end open, read
    // would never report the end of the stream.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    // The descriptor is captured by value because the pipe arrays are gone when the constructor
    // returns. From here on the thread owns it, and collect() closes it.
    outReader_ = std::thread([this, fd = out[0]] { collect(fd, out_); });
    errReader_ = std::thread([this, fd = err[0]] { collect(fd, err_); });
}

ChildProcess::~ChildProcess() {
    // The child has to be dead before the joins below, since the readers finish only when their
    // streams end.
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        wait(std::chrono::seconds(5));
    }
    closeInput();
    outReader_.join();
    errReader_.join();
}

void ChildProcess::collect(int fd, std::string& into) {
    char bytes[4096];
    ssize_t got = 0;
    while ((got = read(fd, bytes, sizeof bytes)) != 0) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // The lock is held for the append only, not during the blocking read, so out() and err()
        // stay available while the child is silent.
        const std::lock_guard<std::mutex> hold(lock_);
        into.append(bytes, static_cast<std::size_t>(got));
        grew_.notify_all();
    }
    close(fd);
    const std::lock_guard<std::mutex> hold(lock_);
    // wait() counts on both readers arriving here, whether the stream ended or failed.
    ++streamsEnded_;
    grew_.notify_all();
}

void ChildProcess::send(const std::string& text) {
    if (input_ >= 0 && write(input_, text.data(), text.size()) < 0) {
        throw std::runtime_error("the child's input is closed");
    }
}

void ChildProcess::closeInput() {
    // Closing gives the child an end of file on its standard input. The -1 makes a second call do
    // nothing and lets send() skip the write.
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

std::string ChildProcess::waitForOutput(const std::string& text,
                                        std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(lock_);
    std::string line;
    // Searches all output since the start, so a line printed before the call counts too, and
    // accepts it only once its newline has arrived. With "a\nready 1\n" and the text "ready", the
    // match is at 2, the newlines at 1 and 9, and the line is "ready 1".
    const auto found = [&] {
        const std::size_t at = out_.find(text);
        if (at == std::string::npos) {
            return false;
        }
        const std::size_t start = out_.rfind('\n', at);
        const std::size_t end = out_.find('\n', at);
        if (end == std::string::npos) {
            return false;
        }
        line = out_.substr(start == std::string::npos ? 0 : start + 1,
                           end - (start == std::string::npos ? 0 : start + 1));
        return true;
    };
    grew_.wait_for(hold, timeout, found);
    return line;
}

int ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended_) {
        int status = 0;
        // waitpid has no timeout of its own, so it is polled without blocking every 5 ms until the
        // deadline.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            ended_ = true;
            // As in a shell, death by a signal is reported as 128 plus its number: SIGKILL, 9,
            // gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            ended_ = true;
            status_ = 128 + SIGKILL;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // What it wrote last is read before the status is looked at.
    std::unique_lock<std::mutex> hold(lock_);
    // This is bounded because a process started by the child can keep the inherited streams open
    // after the child has ended.
    grew_.wait_for(hold, std::chrono::seconds(5), [this] { return streamsEnded_ == 2; });
    return status_;
}

bool ChildProcess::running() {
    if (ended_) {
        return false;
    }
    int status = 0;
    // This call may reap the child, after which waitpid can't give its status again, so it is
    // stored here for wait().
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !ended_;
}

std::string ChildProcess::out() {
    const std::lock_guard<std::mutex> hold(lock_);
    return out_;
}

std::string ChildProcess::err() {
    const std::lock_guard<std::mutex> hold(lock_);
    return err_;
}

JackServer::JackServer(int sampleRate, int period) {
    // The names repeat from one test process to the next (the JACK tests of one build run one at
    // a time): JACK keeps a machine-wide table of at most eight servers and frees the entry of a
    // server that died without deregistering only when a server of that name starts again.
    static std::atomic<int> count{0};
    // The hash separates builds by their app path, and the count separates the servers of one test
    // process.
    name_ = "larkvane-test-" +
            std::to_string(std::hash<std::string>{}(LARKVANE_APP_PATH) % 100000) + "-" +
            std::to_string(++count);
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/jackd", "-n", name_, "-d", "dummy", "-r",
                                 std::to_string(sampleRate), "-p", std::to_string(period)},
        std::vector<std::string>{});
    // Set before the probing below, whose failed attempts would otherwise fill the test's output
    // with libjack's messages. The handlers apply to the whole process.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline && process_->running()) {
        jack_status_t status{};
        // A successful open is the proof that the server is ready. JackNoStartServer keeps libjack
        // from launching a server of its own when this one isn't up yet.
        jack_client_t* probe = jack_client_open(
            "probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
            name_.c_str());
        if (probe != nullptr) {
            jack_client_close(probe);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The destructor does not run after a throw here, but the process_ member is still destroyed,
    // which kills the child.
    throw std::runtime_error("jackd did not start: " + process_->err() + process_->out());
}

JackServer::~JackServer() {
    kill();
}

// SIGTERM lets jackd shut down in order; wait() turns to SIGKILL after five seconds. The process
// object is kept, so log() still works, and a second call does nothing.
void JackServer::kill() {
    if (process_ != nullptr && process_->running()) {
        ::kill(process_->pid(), SIGTERM);
        process_->wait(std::chrono::seconds(5));
    }
}

std::string JackServer::log() {
    return process_->out() + process_->err();
}

void JackServer::pointHere() const {
    // Changes the environment of the whole process, so children started later inherit it as well.
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
}

std::string configEnvironment(const std::string& folder) {
    return "XDG_CONFIG_HOME=" + folder;
}

std::vector<std::string> appArgs(const std::string& client, const std::vector<std::string>& extra) {
    std::vector<std::string> args{appPath(), "--no-gui", "--commands", "-n", client};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

int64_t numberAfter(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    // For "from frame 4096" and the key "from frame " this gives 4096. A key with no digits after
    // it gives 0, not -1.
    return std::strtoll(line.c_str() + at + key.size(), nullptr, 10);
}

std::string appPath() {
    return LARKVANE_APP_PATH;
}

std::string sourcePath(const std::string& relative) {
    return std::string(LARKVANE_SOURCE_DIR) + "/" + relative;
}

// Once the app has processed something (its server may start the graph a moment later).
int64_t framesOnceRunning(ChildProcess& app) {
    int64_t frames = framesProcessed(app);
    // Sleeps for up to about 10 seconds in total. A -1 from a missing reply ends the loop too and
    // is returned.
    for (int i = 0; i < 1000 && frames == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frames = framesProcessed(app);
    }
    return frames;
}

int64_t framesProcessed(ChildProcess& app) {
    // Measured before the command is sent, so that older output isn't taken for the reply. The
    // first newline after this point ends the reply, so the app should not be printing other lines
    // meanwhile.
    const std::size_t before = app.out().size();
    app.send("report\n");
    for (int i = 0; i < 2000; ++i) {
        const std::string out = app.out();
        const std::size_t end = out.find('\n', before);
        if (end != std::string::npos) {
            return numberAfter(out.substr(before, end - before), "since start, ");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

} // namespace livetest
