#include "Interruption.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace larkvane::render {

void (*interruptionStepHook)() = nullptr;

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary files in flight (one per file rendered at once), in fixed buffers, since the
// handler may only make async-signal-safe calls. A slot is free (0), being changed (1) by a
// thread that holds the signals off meanwhile, or names a file to remove (2).
constexpr int kSlots = 512;
struct Slot {
    std::atomic<int> state{0};
    char temp[PATH_MAX + 1] = {};
    char target[PATH_MAX + 1] = {};
    bool targetExisted = false; // when the temporary file was made
};
Slot slots[kSlots];

std::atomic<int> plannedOutputs{0};
std::atomic<int> finishedOutputs{0};
std::atomic<bool> handling{false};
bool stderrTerminal = false;

// The three signals held off on the calling thread for its lifetime: a signal that comes
// meanwhile is handled when it ends, by this thread or, at once, by another.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kSignals) {
            sigaddset(&set, s);
        }
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// A line built without allocating, for the handler.
class Message {
  public:
    void add(const char* text) {
        for (; *text != '\0' && length_ < sizeof text_; ++text) {
            text_[length_++] = *text;
        }
    }
    void add(int number) {
        char digits[12];
        int count = 0;
        unsigned value = number < 0 ? 0u : static_cast<unsigned>(number);
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0 && length_ < sizeof text_) {
            text_[length_++] = digits[--count];
        }
    }
    void write() const {
        std::size_t done = 0;
        while (done < length_) {
            const ssize_t put = ::write(STDERR_FILENO, text_ + done, length_ - done);
            if (put <= 0) {
                return;
            }
            done += static_cast<std::size_t>(put);
        }
    }

  private:
    char text_[16384];
    std::size_t length_ = 0;
};

const char* signalName(int signalNumber) {
    switch (signalNumber) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "SIGHUP";
    }
}

extern "C" void onInterruption(int signalNumber) {
    if (handling.exchange(true)) {
        // Another thread is ending the process.
        for (;;) {
            pause();
        }
    }
    Message line;
    line.add(stderrTerminal ? "\r\033[K" : "");
    line.add("larkvane-render: interrupted by ");
    line.add(signalName(signalNumber));
    int discarded = 0;
    int replacing = 0; // of the discarded, those whose target was there before
    for (Slot& slot : slots) {
        int state;
        // Another thread is between two steps of its own; it holds the signals off only briefly.
        while ((state = slot.state.load(std::memory_order_acquire)) == 1) {
        }
        if (state == 2) {
            unlink(slot.temp);
            if (slot.target[0] == '\0') {
                continue;
            }
            line.add(discarded == 0 ? ": discarded the unfinished '" : ", '");
            line.add(slot.target);
            line.add("'");
            ++discarded;
            replacing += slot.targetExisted ? 1 : 0;
        }
    }
    const int planned = plannedOutputs.load();
    const int finished = finishedOutputs.load();
    if (replacing > 0 && replacing == discarded) {
        line.add(discarded == 1 ? " (an earlier file of that name is intact)"
                                : " (earlier files of those names are intact)");
    } else if (replacing > 0) {
        line.add(" (earlier files of ");
        line.add(replacing);
        line.add(replacing == 1 ? " of those names is intact)" : " of those names are intact)");
    }
    if (planned > 1) {
        line.add(discarded > 0 ? "; " : ": ");
        line.add(finished);
        line.add(" of ");
        line.add(planned);
        line.add(" files finished, ");
        line.add(planned - finished - discarded);
        line.add(" not written");
    } else if (discarded == 0) {
        line.add(finished > 0 ? ": the output was finished" : ": nothing was written");
    }
    line.add("\n");
    line.write();
    std::signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

} // namespace

void handleInterruptions() {
    static const bool installed = [] {
        stderrTerminal = isatty(STDERR_FILENO) == 1;
        for (int s : kSignals) {
            struct sigaction previous {};
            if (sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
                continue;
            }
            struct sigaction action {};
            action.sa_handler = onInterruption;
            sigfillset(&action.sa_mask);
            sigaction(s, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

WatchedTemporary createWatchedTemporary(std::string& pattern, const std::string& target) {
    handleInterruptions();
    WatchedTemporary made;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const SignalsHeld held;
    Slot* slot = nullptr;
    if (pattern.size() <= PATH_MAX && target.size() <= PATH_MAX) {
        for (int i = 0; i < kSlots && slot == nullptr; ++i) {
            int free = 0;
            if (slots[i].state.compare_exchange_strong(free, 1)) {
                slot = &slots[i];
                made.slot = i;
            }
        }
    }
    // The handler, once started on another thread, may have looked at this slot already; it
    // is ending the process, so no file may be made that it would not remove.
    if (handling.load()) {
        if (slot != nullptr) {
            slot->state.store(0);
        }
        for (;;) {
            pause();
        }
    }
    made.fd = mkstemp(name.data());
    const int error = errno;
    interruptionStep();
    if (slot != nullptr) {
        if (made.fd >= 0) {
            struct stat info {};
            std::memcpy(slot->temp, name.data(), pattern.size() + 1);
            std::memcpy(slot->target, target.c_str(), target.size() + 1);
            slot->targetExisted = !target.empty() && lstat(target.c_str(), &info) == 0;
            slot->state.store(2, std::memory_order_release);
        } else {
            slot->state.store(0, std::memory_order_release);
            made.slot = -1;
        }
    }
    pattern = name.data();
    errno = error;
    return made;
}

namespace {
int renameKeepingTarget(const std::string& temp, const std::string& target) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // A file system without the flag: a link fails just as atomically on an existing name.
    if (link(temp.c_str(), target.c_str()) != 0) {
        return -1;
    }
    unlink(temp.c_str());
    return 0;
}
} // namespace

int renameWatchedTemporary(int slot, const std::string& temp, const std::string& target,
                           bool keepExisting) {
    const SignalsHeld held;
    if (slot >= 0) {
        slots[slot].state.store(1, std::memory_order_release);
    }
    const int result = keepExisting ? renameKeepingTarget(temp, target)
                                    : std::rename(temp.c_str(), target.c_str());
    const int error = errno;
    interruptionStep();
    if (result == 0) {
        finishedOutputs.fetch_add(1);
    }
    if (slot >= 0) {
        slots[slot].state.store(result == 0 ? 0 : 2, std::memory_order_release);
    }
    errno = error;
    return result;
}

void forgetTemporary(int slot) {
    if (slot >= 0) {
        slots[slot].state.store(0, std::memory_order_release);
    }
}

void planOutputs(int count) {
    plannedOutputs.store(count);
    finishedOutputs.store(0);
}

} // namespace larkvane::render
