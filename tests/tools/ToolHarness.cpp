/*
 * Runs the renderer as a child process and drives the module in this process, so tests can compare
 * the two sample by sample. runRender forks, sets up the child's streams and limits, and collects
 * both outputs and the exit status; renderThroughModule feeds an Audio to the module on a thread
 * of its own and returns interleaved stereo. The remaining helpers make test signals, move audio
 * and raw bytes to and from disk, and give a test a folder that is removed with its object.
 * Failures in the harness itself are mostly thrown as std::runtime_error, while expectRefusal
 * records test failures.
 */
#include "ToolHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sndfile.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tooltest {

namespace {
// The renderer's command line as execv takes it; the words live as long as the command.
struct RenderCommand {
    // The pointers are taken after all words are in place, by reference, so they point into the
    // strings owned here. A word changed later needs its argv entry taken again, as runRender does
    // for the first one.
    explicit RenderCommand(const std::vector<std::string>& args) : words{LARKVANE_RENDER_PATH} {
        words.insert(words.end(), args.begin(), args.end());
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
    }
    std::vector<std::string> words;
    std::vector<char*> argv;
};
} // namespace

std::string modulePath() {
    return LARKVANE_MODULE_PATH;
}

// The command, the environment and the pipes are prepared before the fork, so the child mostly has
// system calls left to make. The parent then feeds and drains the pipes together and reaps the
// child last.
RunResult runRender(const std::vector<std::string>& args, const RunLimits& limits) {
    RenderCommand command(args);
    if (!limits.program.empty()) {
        command.words[0] = limits.program;
        // Assigning the new program may move the string's bytes, so the pointer is taken again.
        command.argv[0] = command.words[0].data();
    }
    // A copy, because putenv wants writable text and keeps the pointer instead of copying. The
    // strings have to stay alive in the child until execv.
    std::vector<std::string> environment = limits.environment;

    int outPipe[2], errPipe[2], inPipe[2] = {-1, -1};
    // The input pipe is made only when there is input to send; otherwise its ends stay -1 and go
    // unused.
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || (limits.standardInput && pipe(inPipe) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child == 0) {
        if (limits.standardInput) {
            dup2(inPipe[0], STDIN_FILENO);
            close(inPipe[0]);
            // The child has to drop its own copy of the write end, or it would wait forever for an
            // end of input that it is itself holding off.
            close(inPipe[1]);
        } else {
            // Whatever the test runner's standard input is, the tool sees none.
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            close(null);
        }
        // Ignored signals stay ignored across execv, so the tool starts with them ignored, much as
        // under nohup.
        for (int signalNumber : limits.ignoredSignals) {
            std::signal(signalNumber, SIG_IGN);
        }
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        if (!limits.workingFolder.empty() && chdir(limits.workingFolder.c_str()) != 0) {
            // Tells a working folder that cannot be entered from a program that cannot be started,
            // which gives 127 below.
            _exit(126);
        }
        for (std::string& setting : environment) {
            putenv(setting.data());
        }
        // Zero is a real limit that allows no bytes at all; a negative value means no limit.
        if (limits.maxFileBytes >= 0) {
            // An ignored SIGXFSZ stays ignored across exec: the write fails with EFBIG.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(limits.maxFileBytes),
                         static_cast<rlim_t>(limits.maxFileBytes)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(command.argv[0], command.argv.data());
        _exit(127);
    }
    // The parent must close its write ends, or the pipes would never report their end and the loop
    // below would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    // The child may stop reading early (a refusal); what it leaves unread is dropped.
    std::thread feeder;
    if (limits.standardInput) {
        close(inPipe[0]);
        // Writing to a pipe whose reader has gone would otherwise kill the test process; with the
        // signal ignored, write fails and the loop ends.
        std::signal(SIGPIPE, SIG_IGN);
        // The bytes are borrowed from limits, which is valid because the thread is joined before
        // this function returns.
        feeder = std::thread([fd = inPipe[1], &bytes = *limits.standardInput] {
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
                if (put < 0 && errno == EINTR) {
                    continue;
                }
                if (put <= 0) {
                    break;
                }
                // A write may take only part of the data. If 65536 of 100000 bytes go out, the
                // next turn starts there with 34464 left.
                done += static_cast<std::size_t>(put);
            }
            // Closing the write end is what tells the tool that its input is complete.
            close(fd);
        });
    }
    RunResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as readable, since a closed pipe may report nothing else. Data
            // still in the pipe is read first, up to 4096 bytes a turn, until read returns 0.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[4096];
                const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(got));
                } else {
                    close(fds[i].fd);
                    // poll skips negative descriptors, so the finished stream stays in its slot
                    // and the index still matches sinks.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    if (feeder.joinable()) {
        feeder.join();
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A death by signal is reported as a shell would report it: SIGINT, signal 2, gives 130.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// A refusal is one line that starts with the program's name and contains the cause. Searching
// backwards from position 0 can match only at the very start, which makes rfind a prefix test.
void expectRefusal(const RunResult& run, int status, const std::string& cause) {
    EXPECT_EQ(run.status, status) << run.err;
    EXPECT_EQ(run.err.rfind("larkvane-render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(cause), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/larkvane-tool-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = name.data();
}

// The quotes keep a temporary folder with spaces in one piece. A failure is only printed, because
// throwing from a destructor could end the test program.
ScratchFolder::~ScratchFolder() {
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "could not remove %s\n", path_.c_str());
    }
}

std::vector<std::string> ScratchFolder::names() const {
    return namesIn(path_);
}

// A folder that cannot be opened gives the same empty list as an empty one. The names are sorted
// because readdir promises no order, and tests compare whole lists.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                out.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void writeAudio(const std::string& path, const Audio& audio) {
    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    info.channels = audio.channels;
    info.format = audio.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    // The count is in frames, not samples: one stereo frame takes two entries of the interleaved
    // vector.
    sf_writef_double(file, audio.samples.data(), audio.frames());
    sf_close(file);
}

Audio readAudio(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    }
    Audio audio;
    audio.sampleRate = info.samplerate;
    audio.channels = info.channels;
    audio.format = info.format;
    audio.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_double(file, audio.samples.data(), info.frames);
    // The header's length is only a claim. Shrinking to what was decoded keeps a file that ends
    // early from passing with zeros at its end.
    audio.samples.resize(static_cast<std::size_t>(got * info.channels));
    sf_close(file);
    return audio;
}

// The channels differ on purpose: the first has 110 Hz and an offset of +0.2, the second 167 Hz
// and -0.2, so swapped or merged channels cannot go unnoticed. The peak stays within 0.3 + 0.1 +
// 0.2 = 0.6, below full scale. A fraction of a frame in the length is dropped.
Audio testTone(int channels, int sampleRate, double seconds, int format) {
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.channels = channels;
    audio.format = format;
    const auto frames = static_cast<int64_t>(seconds * sampleRate);
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        for (int c = 0; c < channels; ++c) {
            const double s = 0.3 * std::sin(2.0 * M_PI * (110.0 + 57.0 * c) * t) +
                             0.1 * std::sin(2.0 * M_PI * 1830.0 * t) + (c == 0 ? 0.2 : -0.2);
            // Exactly representable in every format the tests write.
            audio.samples.push_back(std::round(s * 32768.0) / 32768.0);
        }
    }
    return audio;
}

// A folder, a missing file and an empty file all give an empty result, so a caller that must tell
// them apart has to check separately.
std::vector<uint8_t> fileBytes(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void putFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Sample selects the module's float or double processing. The input is converted to it going in
// and widened to double coming out, which is exact for float, so results can be compared bit for
// bit.
template <typename Sample>
std::vector<double> renderOnThisThread(const Audio& input, const Reference& how) {
    // The earlier instances straight through the entry; the module stays loaded meanwhile, so
    // the one rendering shares their thread's state.
    larkvane::host::Module loaded(modulePath(), larkvane::host::FailurePolicy::raise);
    // The count starts at 1, so instance 1 makes no earlier ones and instance 3 makes and closes
    // two before the one that renders.
    for (int made = 1; made < how.instance; ++made) {
        vst::AEffect* earlier = loaded.entry()(larkvane::host::answerVersionOnly);
        if (earlier == nullptr) {
            throw std::runtime_error("no instance");
        }
        earlier->dispatcher(earlier, vst::effClose, 0, 0, nullptr, 0.0f);
    }
    std::string error;
    auto plugin = larkvane::host::PluginHost::load(modulePath(), error);
    if (!plugin) {
        throw std::runtime_error(error);
    }
    // Settings go in before start, so the first block is already processed with them.
    if (how.configure) {
        how.configure(*plugin);
    }
    plugin->start(static_cast<float>(input.sampleRate), how.blockFrames);
    const int64_t total = input.frames() + how.tailFrames;
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(2 * total));
    const auto block = static_cast<std::size_t>(how.blockFrames);
    std::vector<Sample> inL(block), inR(block), outL(block), outR(block);
    Sample* inputs[2] = {inL.data(), inR.data()};
    Sample* outputs[2] = {outL.data(), outR.data()};
    for (int64_t at = 0; at < total; at += how.blockFrames) {
        // The last block may be short: 19845 frames in blocks of 333 end with one of 198. The
        // buffers keep their full size and the call gets the smaller count.
        const int64_t frames = std::min<int64_t>(how.blockFrames, total - at);
        for (int64_t i = 0; i < frames; ++i) {
            const int64_t f = at + i;
            double l = 0.0, r = 0.0;
            // Past the end of the input the samples stay zero, and that silence is what drives the
            // tail.
            if (f < input.frames()) {
                const auto base = static_cast<std::size_t>(f * input.channels);
                l = input.samples[base];
                // A mono sample goes to both sides. In stereo, frame 5 starts at index 10 and its
                // right sample is at 11.
                r = input.samples[base + (input.channels == 2 ? 1 : 0)];
            }
            inL[i] = static_cast<Sample>(l);
            inR[i] = static_cast<Sample>(r);
        }
        plugin->process(inputs, outputs, static_cast<int32_t>(frames));
        for (int64_t i = 0; i < frames; ++i) {
            out.push_back(outL[i]);
            out.push_back(outR[i]);
        }
    }
    plugin->stop();
    return out;
}

} // namespace

// A new thread per render keeps state that the module holds per thread from passing between
// renders. The immediate join makes the captured references valid, and the message is carried over
// by hand because an exception leaving the thread would end the process.
std::vector<double> renderThroughModule(const Audio& input, const Reference& how) {
    std::vector<double> out;
    std::string failure;
    std::thread([&] {
        try {
            out = how.doublePath ? renderOnThisThread<double>(input, how)
                                 : renderOnThisThread<float>(input, how);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }).join();
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
    return out;
}

// Both options are needed: --double selects the processing and --bits double keeps the file from
// rounding the result. The float path adds nothing and so tests the defaults.
std::vector<std::string> pathArgs(bool doublePath) {
    if (doublePath) {
        return {"--double", "--bits", "double"};
    }
    return {};
}

// The same values as setNoisyStages, here as two settings in one comma-separated --set. Change
// them together, or the tool and the reference no longer match.
std::vector<std::string> noisyStagesArgs() {
    return {"--set", "compres=0.7,hspeakr=0.5"};
}

void setNoisyStages(larkvane::host::PluginHost& plugin) {
    plugin.setParameter(plugin.findParameter("Compres"), 0.7f);
    plugin.setParameter(plugin.findParameter("HSpeakr"), 0.5f);
}

// Compares bit patterns, not values: 0.0 and -0.0 count as different, and identical NaNs as equal.
// Samples beyond the shorter vector are not counted, so callers check the lengths themselves.
int64_t differingSamples(const std::vector<double>& a, const std::vector<double>& b) {
    int64_t count = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        count += std::memcmp(&a[i], &b[i], sizeof(double)) != 0 ? 1 : 0;
    }
    return count;
}

// Adds the length check that differingSamples leaves out.
bool sameSamples(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && differingSamples(a, b) == 0;
}

} // namespace tooltest
