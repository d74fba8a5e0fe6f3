#include "FuzzHost.h"

#include "ThreadRestart.h"
#include "tools/host/Module.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fuzzhost {

namespace {

using larkvane::host::FailurePolicy;
using larkvane::host::Module;

const std::string& modulePath() {
    static const std::string path =
        larkvane::host::moduleFromEnvironment("LARKVANE_FUZZ_MODULE", LARKVANE_FUZZ_MODULE_PATH);
    return path;
}

const std::string& plainModulePath() {
    static const std::string path = larkvane::host::moduleFromEnvironment(
        "LARKVANE_FUZZ_PLAIN_MODULE", LARKVANE_FUZZ_PLAIN_MODULE_PATH);
    return path;
}

Entry vstPluginMainOf(const Module& module) {
    if (module.vstPluginMain() == nullptr) {
        std::fprintf(stderr, "%s exports no VSTPluginMain\n", module.path().c_str());
        std::abort();
    }
    return module.vstPluginMain();
}

const std::string& sourceOf(Entry entry) {
    return entry == plainModuleEntry() ? plainModulePath() : modulePath();
}

} // namespace

void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The modules stay loaded for the whole run, as in a host: libFuzzer reads their coverage
// counters up to the very end.
Entry moduleEntry() {
    // The pointer is never deleted, so no Module destructor runs at exit. The static makes the
    // load happen once, even if first calls come from several threads.
    static const Module* const module = new Module(modulePath(), FailurePolicy::abort);
    return vstPluginMainOf(*module);
}

Entry plainModuleEntry() {
    static const Module* const module = new Module(plainModulePath(), FailurePolicy::abort);
    return vstPluginMainOf(*module);
}

Instance::Instance(Entry entry)
    : PluginInstance(entry, larkvane::host::answerVersionOnly, FailurePolicy::abort,
                     sourceOf(entry)) {}

Instance::~Instance() {
    require(close() == 1, "effClose did not answer 1");
}

void Instance::reopen() {
    require(close() == 1, "effClose did not answer 1");
    PluginInstance::reopen();
}

namespace {

// How many objects the process has loaded and unloaded so far.
std::pair<unsigned long long, unsigned long long> loadCounts() {
    std::pair<unsigned long long, unsigned long long> counts;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            *static_cast<std::pair<unsigned long long, unsigned long long>*>(out) = {
                info->dlpi_adds, info->dlpi_subs};
            return 1;
        },
        &counts);
    return counts;
}

// The thread restart of every loaded module that has one, looked up again only when an object
// was loaded or unloaded since the last look.
class ThreadRestarts {
  public:
    void runAll() {
        const auto counts = loadCounts();
        if (counts != seen_) {
            find();
            seen_ = counts;
        }
        for (const ThreadRestart restart : restarts_) {
            restart();
        }
    }

  private:
    void find() {
        restarts_.clear();
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* found) {
                // Opening a loaded object again only counts a reference; it loads nothing.
                void* handle = dlopen(info->dlpi_name[0] != 0 ? info->dlpi_name : nullptr,
                                      RTLD_NOW | RTLD_NOLOAD);
                if (handle != nullptr) {
                    if (void* entry = dlsym(handle, kThreadRestartEntry)) {
                        static_cast<std::vector<ThreadRestart>*>(found)->push_back(
                            reinterpret_cast<ThreadRestart>(entry));
                    }
                    dlclose(handle);
                }
                return 0;
            },
            &restarts_);
    }

    std::vector<ThreadRestart> restarts_;
    std::pair<unsigned long long, unsigned long long> seen_ = {0, 0};
};

// One thread that runs each piece of work handed to it, while the caller waits.
class Worker {
  public:
    Worker() : thread_([this] { loop(); }) {}
    ~Worker() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void run(const std::function<void()>& work) {
        std::unique_lock<std::mutex> lock(mutex_);
        work_ = &work;
        changed_.notify_all();
        changed_.wait(lock, [this] { return work_ == nullptr; });
    }

  private:
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return work_ != nullptr || stopping_; });
            if (stopping_) {
                return;
            }
            lock.unlock();
            restarts_.runAll();
            (*work_)();
            lock.lock();
            work_ = nullptr;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* work_ = nullptr;
    bool stopping_ = false;
    ThreadRestarts restarts_;
    std::thread thread_;
};

} // namespace

void onFreshThread(const std::function<void()>& work) {
    static Worker worker;
    worker.run(work);
}

} // namespace fuzzhost

// A module's coverage counters count only if it is loaded before the first input runs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzzhost::Instance twoLane;
    const fuzzhost::Instance plain(fuzzhost::plainModuleEntry());
    return 0;
}
