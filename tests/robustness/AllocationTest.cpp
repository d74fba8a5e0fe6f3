// Nothing on the audio path may allocate or take a lock: either can stall the host's audio thread
// for longer than a block lasts. This binary replaces the global allocation functions (and, when
// no sanitizer owns them, malloc and the pthread locks) and counts every call the module makes
// while a window is open. The module resolves these names to the ones exported here.

#include "ModuleInstance.h"
#include "core/StateChunk.h"
#include "tests/support/DefaultSetting.h"
#include "tests/x11/EditorDisplay.h"
#include "tools/host/ClapHost.h"
#include "tools/host/Vst3Host.h"
#ifdef LARKVANE_LIVE_APP
#include "core/FactoryPresets.h"
#include "tools/live/LiveEngine.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <semaphore.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with predefined macros, Clang through __has_feature, so both are
// asked. A sanitizer brings its own malloc and lock interceptors; with this macro set, the
// replacements of those functions below are left out and just the operator new and delete
// replacements remain. Nothing adds to the lock counter in such a build, so its lock checks hold
// trivially.
#define ROBUST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define ROBUST_SANITIZED 1
#endif
#endif

namespace {

// The replaced functions can run before main, while the loader and static constructors are at
// work. These atomics have constant initial values, so a call that early already finds the window
// closed and both counters at zero.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> locks{0};
// When set, only this thread's calls count: an editor's own worker may allocate meanwhile.
std::atomic<pthread_t> countedThread{};
// Set by ThisThreadWindow and cleared by Window::stop(), so the restriction does not outlast the
// window that asked for it.
std::atomic<bool> oneThreadOnly{false};

// Runs inside every replaced allocation and lock function, so it must not allocate or lock itself:
// it does nothing but atomic loads and a thread comparison. Relaxed order is enough because the
// counters publish no other data. The window flag is tested first, which keeps calls outside a
// window cheap.
bool counted() {
    return counting.load(std::memory_order_relaxed) &&
           (!oneThreadOnly.load(std::memory_order_relaxed) ||
            pthread_equal(countedThread.load(std::memory_order_relaxed), pthread_self()) != 0);
}

void countAllocation() {
    if (counted()) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

// Without a sanitizer, std::malloc here resolves to the replacement further down, which counts
// again, so one operator new adds 2 to the counter. That is why the tests ask for exactly 0 or for
// at least 1, and not for a precise number of allocations.
void* allocate(std::size_t size) {
    countAllocation();
    // malloc may answer a request for 0 bytes with null, which the next test would take for
    // exhausted memory, whereas operator new has to return a non-null pointer. Asking for 1 byte
    // keeps the two cases apart.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

// The aligned counterpart of allocate(), with the same treatment of zero sizes. posix_memalign
// reports failure through its return value, not through the pointer, and its memory may be
// released with plain free().
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    countAllocation();
    void* p = nullptr;
    if (posix_memalign(&p, static_cast<std::size_t>(alignment), size == 0 ? 1 : size) != 0) {
        throw std::bad_alloc();
    }
    return p;
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// The nothrow forms must report failure as null. allocate() throws std::bad_alloc, and an
// exception leaving a noexcept function would end the program, so it is caught here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
// Types with more than the default alignment are allocated through these overloads. If they were
// not replaced as well, such allocations would not pass through the counting code in
// allocateAligned().
void* operator new(std::size_t size, std::align_val_t a) {
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocateAligned(size, a);
}
// All the delete forms can end in free() because allocate() and allocateAligned() both take their
// memory from the malloc family. Replacing new without the matching delete would pair two
// different allocators. Releasing memory is not counted.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#if !defined(ROBUST_SANITIZED)
void countLock() {
    if (counted()) {
        locks.fetch_add(1, std::memory_order_relaxed);
    }
}

// RTLD_NEXT searches the objects that come after this one in the lookup order, so it finds the C
// library's function and not the replacement of the same name. Calling the function by its plain
// name would lead back into the replacement and recurse without end.
template <typename Function> Function realFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// glibc's own allocator under its internal names, so a plain malloc in the module counts too.
// NOLINTBEGIN(bugprone-reserved-identifier): they are glibc's names, declared to be called
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
// NOLINTEND(bugprone-reserved-identifier)

void* malloc(std::size_t size) {
    // The allocation functions go to glibc's internal names and not through realFunction(),
    // because dlsym may itself allocate and would then re-enter malloc before the real address is
    // known.
    countAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    countAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    // Each call counts once, whether the block grows, shrinks or stays where it is, since the
    // caller cannot know beforehand that the allocator will not have to move it.
    countAllocation();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // Follows the POSIX contract: the error is the return value, and *out is written only on
    // success. allocateAligned() arrives here too when no sanitizer is active, so an aligned new
    // also counts twice.
    countAllocation();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

// The locks a std::mutex, a shared_mutex or a semaphore end in.
int pthread_mutex_lock(pthread_mutex_t* m) {
    countLock();
    // The real address is looked up on the first call and kept for later ones. The call is counted
    // before that, so it is recorded whatever the lookup does.
    static const auto real = realFunction<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    return real(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
    // Counted like a blocking lock, whether or not the mutex is obtained: the tests demand that
    // the audio path does not touch a lock, not merely that it does not wait.
    countLock();
    static const auto real = realFunction<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    return real(m);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    countLock();
    static const auto real = realFunction<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    return real(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    countLock();
    static const auto real = realFunction<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    return real(l);
}
int sem_wait(sem_t* s) {
    countLock();
    static const auto real = realFunction<int (*)(sem_t*)>("sem_wait");
    return real(s);
}
}
#endif

namespace {

using robust::ModuleInstance;
using robust::StereoBuffer;

// Counts what happens between construction and stop().
class Window {
  public:
    Window() {
        // The counters are cleared before counting is switched on, so a window starts from zero.
        // They are shared globals: a new window wipes the result of the one before, so a test must
        // read them first, and two windows must not overlap.
        allocations = 0;
        locks = 0;
        counting = true;
    }
    ~Window() { stop(); }
    // Leaves the counters alone, so they can be read after the window closes. It may run twice,
    // and does when a test stops the window explicitly and the destructor follows. Tests stop it
    // before their EXPECT lines so that whatever the test framework allocates is not charged to
    // the module.
    void stop() {
        counting = false;
        oneThreadOnly = false;
    }
};

// The same for the calling thread's calls alone.
class ThisThreadWindow : public Window {
  public:
    // The base constructor has already cleared the counters by this point; this narrows the count
    // to the constructing thread, so the object must be created on the thread that will do the
    // processing.
    ThisThreadWindow() {
        countedThread = pthread_self();
        oneThreadOnly = true;
    }
};

// Guards the other tests against passing for nothing. If the module were bound to other allocation
// functions, their counts would stay at zero whatever it did; here a known allocation has to show
// up.
TEST(AudioPathAllocation, TheCounterSeesTheModulesAllocations) {
    Window window;
    const ModuleInstance plugin; // the instance's storage comes from the module's operator new
    window.stop();
    EXPECT_GE(allocations.load(), 1);
#if !defined(ROBUST_SANITIZED)
    // The module's calls resolve to the definitions above, not to libc's.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "malloc"), reinterpret_cast<void*>(&malloc));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "pthread_mutex_lock"),
              reinterpret_cast<void*>(&pthread_mutex_lock));
#endif
}

struct Setting {
    const char* name;
    larkvane::ParameterValues values;
    float rate;
};

// Beyond ordinary values these include NaN, both infinities, negative zero, a subnormal (1e-40f)
// and a sample rate of 0, so that the paths handling unusable input are measured along with the
// normal ones.
const Setting kSettings[] = {
    {"defaults", larkvane::test::defaultSetting(), 44100.0f},
    {"heaviest", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 48000.0f},
    {"all zero", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 8000.0f},
    {"out of range",
     {7.0f, -1.0f, NAN, INFINITY, -INFINITY, 1e30f, 2.0f, 3.0f, -0.0f, 1e-40f},
     0.0f},
    {"odd rate", {0.3f, 0.2f, 0.9f, 0.1f, 0.6f, 0.5f, 0.05f, 0.95f, 0.0f, 1.0f}, 384000.0f},
};

// 4096 is the largest size and equals the length of the test buffers, so a longer block here needs
// longer buffers too. The last two, 0 and -3, ask for blocks with nothing to process.
constexpr int32_t kBlockSizes[] = {1, 2, 3, 16, 63, 64, 511, 512, 1024, 4096, 0, -3};

// Mixes quiet and overloaded samples on the left with NaN and silence on the right. At i = 7 the
// left sample is 20 * sin(0.07), about 1.4, while at i = 8 it is 0.5 * sin(0.08), about 0.04. The
// right channel is NaN at 0, 5, 10 and so on, and zero in between.
template <typename Sample> void fill(StereoBuffer<Sample>& buffer, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        buffer.left[i] = static_cast<Sample>(std::sin(0.01 * i) * (i % 7 == 0 ? 20.0 : 0.5));
        buffer.right[i] = i % 5 == 0 ? static_cast<Sample>(NAN) : static_cast<Sample>(0.0);
    }
}

TEST(AudioPathAllocation, ProcessingOnBothPathsNeitherAllocatesNorLocks) {
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        const ModuleInstance plugin;
        plugin.setSampleRate(setting.rate);
        // Switching the effect on happens before a window opens: preparation at this point is not
        // part of what the test measures.
        plugin.dispatch(vst::effMainsChanged, 0, 1);
        StereoBuffer<float> inF(4096), outF(4096);
        StereoBuffer<double> inD(4096), outD(4096);
        fill(inF, 4096);
        fill(inD, 4096);
        long total = 0;
        long totalLocks = 0;
        for (const int32_t frames : kBlockSizes) {
            Window window;
            // Parameters are set inside the window, so that the work a change causes is counted
            // too, whether it is done at once or in the following block.
            for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
                plugin.setParameter(i, setting.values[i]);
            }
            plugin.process(inF.channels(), outF.channels(), frames);
            plugin.process(inD.channels(), outD.channels(), frames);
            // In place, as many hosts run their inserts.
            plugin.process(outF.channels(), outF.channels(), frames);
            plugin.process(outD.channels(), outD.channels(), frames);
            window.stop();
            // Added up per block size because the next Window clears the counters.
            total += allocations;
            totalLocks += locks;
        }
        EXPECT_EQ(total, 0);
        EXPECT_EQ(totalLocks, 0);
    }
}

// With the editor open (its meters fed from every block) the audio path still neither allocates
// nor locks.
using EditorOpenAllocation = larkvane::test::EditorDisplayTest;

TEST_F(EditorOpenAllocation, ProcessingNeitherAllocatesNorLocks) {
    const ModuleInstance plugin;
    plugin.dispatch(vst::effMainsChanged, 0, 1);
    // An assertion and not an expectation: without an open editor the rest would repeat the plain
    // processing test and prove nothing about the meters.
    ASSERT_EQ(plugin.dispatch(vst::effEditOpen, 0, 0, parentPointer()), 1);
    plugin.dispatch(vst::effEditIdle);
    StereoBuffer<float> inF(4096), outF(4096);
    StereoBuffer<double> inD(4096), outD(4096);
    fill(inF, 4096);
    fill(inD, 4096);
    long total = 0, totalLocks = 0;
    for (const int32_t frames : kBlockSizes) {
        // The editor may have threads of its own at work, so this counts just the thread that
        // calls process().
        ThisThreadWindow window;
        plugin.process(inF.channels(), outF.channels(), frames);
        plugin.process(inD.channels(), outD.channels(), frames);
        plugin.process(outF.channels(), outF.channels(), frames);
        window.stop();
        total += allocations;
        totalLocks += locks;
        // Outside the window on purpose: the editor's idle work may allocate, but it has to run
        // between blocks so that the meters are both written and read during the test.
        plugin.dispatch(vst::effEditIdle); // the meters read between blocks, as hosts do
    }
    EXPECT_EQ(total, 0);
    EXPECT_EQ(totalLocks, 0);
    EXPECT_EQ(plugin.dispatch(vst::effEditClose), 1);
}

// The user-interface requests that a host may send during audio claim no allocation either: the
// chunk buffer belongs to the instance and texts are written into the host's memory.
TEST(AudioPathAllocation, ParameterTextAndChunkRequestsNeitherAllocateNorLock) {
    const ModuleInstance plugin;
    char text[vst::kMaxVendorStrLen + 1];
    char name[] = "A name longer than twenty-four characters";
    void* chunk = nullptr;
    Window window;
    // Runs from -1 to kParameterCount inclusive, one index beyond each end, so the answers to
    // invalid indices are measured as well. The values go outside 0..1 too: index -1 is given
    // -0.25 and index 8 is given 2.0.
    for (int32_t i = -1; i <= larkvane::kParameterCount; ++i) {
        plugin.setParameter(i, 0.25f * static_cast<float>(i));
        (void)plugin.getParameter(i);
        plugin.dispatch(vst::effGetParamDisplay, i, 0, text);
        plugin.dispatch(vst::effGetParamName, i, 0, text);
        plugin.dispatch(vst::effGetParamLabel, i, 0, text);
    }
    plugin.dispatch(vst::effSetProgramName, 0, 0, name);
    plugin.dispatch(vst::effGetProgramName, 0, 0, text);
    // The host receives a pointer to the chunk, not a copy, and the next call hands the same
    // memory back as the state to load.
    const intptr_t size = plugin.dispatch(vst::effGetChunk, 0, 0, &chunk);
    plugin.dispatch(vst::effSetChunk, 0, size, chunk);
    plugin.dispatch(vst::effCanDo, 0, 0, const_cast<char*>("x2in2out"));
    plugin.dispatch(vst::effGetEffectName, 0, 0, text);
    // Off, new rate, on again is the order in which a host changes the sample rate; the whole
    // cycle has to manage without allocating.
    plugin.dispatch(vst::effMainsChanged, 0, 0);
    plugin.dispatch(vst::effSetSampleRate, 0, 0, nullptr, 96000.0f);
    plugin.dispatch(vst::effMainsChanged, 0, 1);
    window.stop();
    EXPECT_EQ(size, static_cast<intptr_t>(larkvane::kChunkSize));
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
}

// The CLAP module's audio thread: blocks split at events on both sample sizes, in place, with no
// frames or no buffers, and flush; and the requests a host's interface may make meanwhile.
TEST(AudioPathAllocation, ClapBlocksWithEventsNeitherAllocateNorLock) {
    using larkvane::host::ClapEventList;
    const larkvane::host::ClapModule module(LARKVANE_CLAP_MODULE,
                                            larkvane::host::FailurePolicy::abort);
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        const larkvane::host::ClapInstance clap(module, setting.rate,
                                                larkvane::host::FailurePolicy::abort);
        const clap::Plugin* plugin = clap.plugin();
        StereoBuffer<float> inF(4096), outF(4096);
        StereoBuffer<double> inD(4096), outD(4096);
        fill(inF, 4096);
        fill(inD, 4096);
        ClapEventList events, none;
        // Two events per parameter: an early one, and one spread along the block. For i = 3 the
        // times are 21 and 1201, so a 4096-frame block is split far into its length as well as
        // near its start.
        for (uint32_t i = 0; i < larkvane::kParameterCount; ++i) {
            events.add(i * 7, i, setting.values[i]);
            events.add(i * 400 + 1, i, 1.0 - setting.values[i]);
        }
        uint8_t saved[larkvane::kChunkSize] = {};
        // The two streams share the saved array but keep separate positions, so the load reads
        // from the start what the save wrote. Everything lies on the stack, and the callbacks
        // capture nothing and reach their state through ctx, so the test's side of the streams
        // adds no allocations to the count.
        struct Bytes {
            uint8_t* data;
            std::size_t at;
        } sink{saved, 0}, source{saved, 0};
        const clap::OutputStream out = {
            &sink, [](const clap::OutputStream* s, const void* b, uint64_t n) -> int64_t {
                auto* bytes = static_cast<Bytes*>(s->ctx);
                std::memcpy(bytes->data + bytes->at, b, n);
                bytes->at += n;
                return static_cast<int64_t>(n);
            }};
        const clap::InputStream in = {
            &source, [](const clap::InputStream* s, void* b, uint64_t n) -> int64_t {
                auto* bytes = static_cast<Bytes*>(s->ctx);
                // Hands out no more than remains. Once the position reaches kChunkSize, left is 0
                // and the callback returns 0, which in CLAP means the end of the stream.
                const uint64_t left = larkvane::kChunkSize - bytes->at;
                const uint64_t k = n < left ? n : left;
                std::memcpy(b, bytes->data + bytes->at, k);
                bytes->at += k;
                return static_cast<int64_t>(k);
            }};
        // 64 frames with no audio ports at all, while events still arrive. The -1 is CLAP's value
        // for a steady time that is not available.
        const clap::Process noBuffers = {-1, 64, nullptr,       nullptr, nullptr,
                                         0,  0,  events.list(), nullptr};
        char text[64];
        double value = 0.0;
        Window window;
        for (const int32_t frames : kBlockSizes) {
            // CLAP counts frames without a sign, so the -3 meant for the other interfaces becomes
            // 0 here; converted directly it would ask for 4294967293 frames.
            const uint32_t n = frames > 0 ? static_cast<uint32_t>(frames) : 0;
            clap.process(inF.channels(), outF.channels(), n, events);
            clap.process(inD.channels(), outD.channels(), n, events);
            clap.process(outF.channels(), outF.channels(), n, events);
            clap.process(outD.channels(), outD.channels(), n, none);
        }
        clap.process(noBuffers);
        clap.params().flush(plugin, events.list(), nullptr);
        for (uint32_t i = 0; i < 11; ++i) {
            clap.params().getValue(plugin, i, &value);
            clap.params().valueToText(plugin, i, 0.25 * i, text, sizeof text);
            clap.params().textToValue(plugin, i, "0.5", &value);
        }
        // The load runs only if the save succeeded. The result is kept in a variable and checked
        // after the window has closed.
        const bool stored = clap.state().save(plugin, &out) && clap.state().load(plugin, &in);
        plugin->reset(plugin);
        window.stop();
        EXPECT_TRUE(stored);
        EXPECT_EQ(allocations.load(), 0);
        EXPECT_EQ(locks.load(), 0);
    }
}

// The VST3 module's audio thread: blocks split at parameter changes, blocks that only bring
// changes, both sample sizes, blocks it silences or refuses; and the requests of a host's other
// threads.
TEST(AudioPathAllocation, Vst3ProcessingNeitherAllocatesNorLocks) {
    using larkvane::host::ChangePoint;
    using larkvane::host::HostParameterChanges;
    using larkvane::host::StereoBus;
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        // One instance per sample size: each processes only the size it was set up for.
        const larkvane::host::Vst3Instance plugin(LARKVANE_VST3_MODULE_PATH);
        const larkvane::host::Vst3Instance wide(LARKVANE_VST3_MODULE_PATH);
        plugin.start(setting.rate, vst3::kSample32);
        wide.start(setting.rate, vst3::kSample64);
        std::vector<ChangePoint> points;
        for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
            // Each parameter changes at the start of the block and again at sample 37 * i + 1,
            // which is 38 for i = 1 and 75 for i = 2, so the longer blocks are split at many
            // places.
            points.push_back({static_cast<vst3::ParamID>(i), 0, setting.values[i]});
            points.push_back({static_cast<vst3::ParamID>(i), 37 * i + 1, 0.5});
        }
        // An ID outside the range used above: a change for an unknown parameter must get by
        // without allocating too.
        points.push_back({12345, 3, 0.5});
        const HostParameterChanges changes(points);
        StereoBuffer<float> inF(4096), outF(4096);
        StereoBuffer<double> inD(4096), outD(4096);
        fill(inF, 4096);
        fill(inD, 4096);
        float** f[2] = {inF.channels(), outF.channels()};
        double** d[2] = {inD.channels(), outD.channels()};
        StereoBus<float> busInF(f[0][0], f[0][1]), busOutF(f[1][0], f[1][1]);
        StereoBus<double> busInD(d[0][0], d[0][1]), busOutD(d[1][0], d[1][1]);
        long total = 0;
        long totalLocks = 0;
        for (const int32_t frames : kBlockSizes) {
            // The copy and the four process structures are built before the window opens, because
            // copying the change lists may allocate on the host's side.
            HostParameterChanges blockChanges = changes;
            auto dataF = larkvane::host::processData(&busInF, &busOutF, frames, &blockChanges);
            auto dataD = larkvane::host::processData(&busInD, &busOutD, frames, &blockChanges);
            // No buses and no frames, just parameter changes: the form in which a VST3 host
            // delivers changes while no audio is running.
            auto flush = larkvane::host::processData<float>(nullptr, nullptr, 0, &blockChanges);
            auto noInput =
                larkvane::host::processData<float>(nullptr, &busOutF, frames, &blockChanges);
            Window window;
            plugin.processor()->process(dataF);
            wide.processor()->process(dataD);
            plugin.processor()->process(flush);
            plugin.processor()->process(noInput);
            // 64-bit data for the instance that was set up for 32-bit samples. The refusal happens
            // on the audio thread as well, so it is held to the same rule.
            plugin.processor()->process(dataD);
            window.stop();
            total += allocations;
            totalLocks += locks;
        }
        EXPECT_EQ(total, 0);
        EXPECT_EQ(totalLocks, 0);
    }
}

TEST(AudioPathAllocation, Vst3StateAndTextRequestsNeitherAllocateNorLock) {
    using larkvane::host::HostStream;
    // A separate window around the creation shows that this module's allocations reach the
    // counter, without which the zeros at the end would mean little. It is stopped before the
    // second window clears the counters.
    Window making;
    const larkvane::host::Vst3Instance plugin(LARKVANE_VST3_MODULE_PATH);
    making.stop();
    EXPECT_GE(allocations.load(), 1); // the counter sees this module's allocations too
    HostStream saved({}, 7);
    // The window counts the test's own calls along with the module's, so the stream gets its room
    // now and need not grow while getState() writes to it.
    saved.reserve(larkvane::kChunkSize);
    HostStream loaded(std::vector<uint8_t>(larkvane::kChunkSize, 0x3E), 3);
    std::u16string typed = u" 0.25";
    vst3::String128 text;
    vst3::ParameterInfo info;
    Window window;
    // Goes one past the last parameter, so the controller's answers to an unknown ID are covered
    // too.
    for (vst3::ParamID id = 0; id <= larkvane::kParameterCount; ++id) {
        plugin.controller()->setParamNormalized(id, 0.1 * id);
        (void)plugin.controller()->getParamNormalized(id);
        plugin.controller()->getParamStringByValue(id, 0.3, text);
        vst3::ParamValue value = 0.0;
        plugin.controller()->getParamValueByString(id, typed.data(), value);
        plugin.controller()->getParameterInfo(static_cast<int32_t>(id), info);
    }
    const vst3::tresult wrote = plugin.component()->getState(&saved);
    const vst3::tresult read = plugin.component()->setState(&loaded);
    window.stop();
    EXPECT_EQ(wrote, vst3::kResultOk);
    EXPECT_EQ(read, vst3::kResultOk);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
}

#ifdef LARKVANE_LIVE_APP
// The live app's process callback, all of it but JACK's own buffer calls: a change taken from
// the control side, program changes, the mono input, bypass and mute, at the periods JACK uses.
TEST(AudioPathAllocation, LiveProcessCallbackNeitherAllocatesNorLocks) {
    larkvane::live::LiveEngine engine(larkvane::tableDefaults(), 48000.0f);
    StereoBuffer<float> in(4096), out(4096);
    fill(in, 4096);
    larkvane::ParameterValues changed = larkvane::tableDefaults();
    changed[larkvane::kCompres] = 0.95f;
    uint32_t frameTime = 0;
    for (const uint32_t period : {16u, 32u, 64u, 256u, 1024u, 4096u}) {
        // The six steps vary the switches: mono input on the even steps, bypass at step 3, mute at
        // step 4, and presets 0, 1, 2, 3, 0, 1. Each step also brings a pending change from the
        // control side.
        for (int step = 0; step < 6; ++step) {
            engine.change(changed); // the control side may allocate; the callback may not
            engine.setMono(step % 2 == 0);
            engine.setBypass(step == 3);
            engine.setMute(step == 4);
            // Opened after the control-side calls and closed before the checks, so it covers just
            // what runs in the callback. The program change belongs there and is therefore inside.
            Window callback;
            engine.selectFactoryPreset(step % 4, frameTime);
            engine.process({in.left.data(), in.right.data(), out.left.data(), out.right.data(),
                            period, frameTime});
            // The clock advances by the frames processed and runs on across the periods: after the
            // six steps of 16 frames it stands at 96 when the 32-frame blocks begin.
            frameTime += period;
            callback.stop();
            EXPECT_EQ(allocations.load(), 0) << period;
            EXPECT_EQ(locks.load(), 0) << period;
        }
    }
}
#endif

} // namespace
