/*
 * Renders a list of files in parallel while the calling thread does the reporting. Workers draw
 * file indexes from a shared counter, run each file on a short-lived thread and leave the result
 * in that file's FileState. The caller loops over those states, prints a line for each newly
 * finished file, updates the progress bar and adds up the outcome. One mutex guards the finished
 * flags, while the frame counts are atomics read in passing.
 */
#include "BatchRender.h"

#include "Interruption.h"
#include "RenderError.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace larkvane::render {

namespace {

// What a file's thread leaves for the thread that reports.
struct FileState {
    // Written by the rendering thread while the reporter reads it. Relaxed order is enough because
    // it feeds only the progress figure.
    std::atomic<int64_t> framesDone{0};
    bool finished = false; // under the report lock
    bool reported = false;
    bool ok = false;
    bool kept = false;
    bool usage = false; // failed by a usage error
    bool brokenPipe = false;
    RenderSummary summary;
    std::string failure; // the message
};

void renderOnFreshThread(const BatchFile& file, const FileRenderer& renderFile, bool several,
                         FileState& state) {
    std::string line;
    RenderSummary summary;
    // A failure known beforehand is rethrown below as a plain runtime_error, which loses its kind,
    // so usage starts from the flag the plan recorded.
    bool ok = false, usage = file.failureIsUsage, brokenPipe = false;
    // A thread of its own: the instance is the first made there, whatever ran before.
    std::thread([&] {
        try {
            if (!file.failure.empty()) {
                throw std::runtime_error(file.failure);
            }
            summary = renderFile(file, [&state](int64_t done) {
                state.framesDone.store(done, std::memory_order_relaxed);
            });
            ok = true;
        } catch (const BrokenPipe&) {
            brokenPipe = true;
        } catch (const std::bad_alloc&) {
            line = "out of memory";
        } catch (const UsageError& e) {
            line = e.what();
            usage = true;
        } catch (const std::exception& e) {
            line = e.what();
        }
    }).join();
    // The join has made the thread's results visible here. These plain fields need no lock, since
    // the reporter reads them only after seeing finished, which the worker sets later under the
    // lock.
    state.ok = ok;
    state.kept = ok && summary.kept;
    state.usage = usage;
    state.brokenPipe = brokenPipe;
    state.summary = summary;
    state.failure = "larkvane-render: " + (several ? file.input + ": " : std::string()) + line;
}

// What a finished file prints: its summary, or (quiet) only what did not render as it reads.
std::string reportLine(const FileState& s, bool quiet) {
    if (!s.ok) {
        return s.brokenPipe ? std::string() : s.failure;
    }
    if (!quiet) {
        return summaryLine(s.summary);
    }
    return s.summary.nonFiniteInputs > 0 ? "larkvane-render: warning: " + s.summary.input +
                                               nonFiniteNote(s.summary.nonFiniteInputs)
                                         : std::string();
}

} // namespace

BatchOutcome renderBatch(const std::vector<BatchFile>& files, int jobs, bool quiet,
                         const FileRenderer& renderFile, std::FILE* errors) {
    // Sized once and never resized: workers keep references to the elements, and an atomic member
    // cannot be moved.
    std::vector<FileState> states(files.size());
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::condition_variable finishedOne;
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            interruptionStep();
            renderOnFreshThread(files[i], renderFile, files.size() > 1, states[i]);
            std::lock_guard<std::mutex> hold(lock);
            states[i].finished = true;
            finishedOne.notify_one();
        }
    };
    std::vector<std::thread> workers;
    const auto count = static_cast<std::size_t>(std::max(1, jobs));
    // With 8 jobs and 3 files, 3 workers start; a job count of 0 or less still gives one.
    for (std::size_t w = 0; w < std::min(count, files.size()); ++w) {
        workers.emplace_back(work);
    }

    int64_t total = 0;
    for (const BatchFile& f : files) {
        total += f.frames;
    }
    ProgressBar bar(!quiet && stderrIsTerminal(), total);
    BatchOutcome outcome;
    // Called with `lock` held.
    const auto report = [&] {
        int64_t done = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            FileState& s = states[i];
            // A finished file counts in full even if it failed early, so the bar can reach its
            // total. A running one is capped: 1200 frames reported of 1000 planned count as 1000.
            done += s.finished ? files[i].frames : std::min(files[i].frames, s.framesDone.load());
            if (s.finished && !s.reported) {
                s.reported = true;
                (s.ok ? (s.kept ? outcome.kept : outcome.rendered) : outcome.failed) += 1;
                if (!s.ok) {
                    // Once 2, the status stays 2: a usage error followed by an ordinary failure
                    // still ends as 2.
                    outcome.status = s.usage || outcome.status == 2 ? 2 : 1;
                    outcome.brokenPipe = outcome.brokenPipe || s.brokenPipe;
                }
                if (const std::string line = reportLine(s, quiet); !line.empty()) {
                    bar.finish();
                    std::fprintf(errors, "%s\n", line.c_str());
                }
            }
        }
        const int finished = outcome.rendered + outcome.kept + outcome.failed;
        bar.update(done, files.size() == 1 ? std::string()
                                           : " " + std::to_string(finished) + " of " +
                                                 std::to_string(files.size()) + " files");
        return static_cast<std::size_t>(finished) == files.size();
    };
    {
        std::unique_lock<std::mutex> hold(lock);
        while (!report()) {
            // Progress counts notify nobody, so the timeout is what keeps the bar moving between
            // finished files.
            finishedOne.wait_for(hold, std::chrono::milliseconds(50));
        }
    }
    // The workers use this function's locals by reference, so they must end before it returns.
    for (std::thread& w : workers) {
        w.join();
    }
    bar.finish();
    return outcome;
}

} // namespace larkvane::render
