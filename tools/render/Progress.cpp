/*
 * Draws the progress bar and words the closing summary of a render. ProgressBar keeps what it last
 * drew, so update can be called often and writes only on a change, while finish erases the line
 * and forgets that state. The text functions keep no state: summaryLine joins peakText, clipNote
 * and nonFiniteNote into one line from a filled RenderSummary.
 */
#include "Progress.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace larkvane::render {

// A total of zero or less disables the bar, which also keeps update from dividing by zero.
ProgressBar::ProgressBar(bool enabled, int64_t totalFrames, std::FILE* stream)
    : enabled_(enabled && totalFrames > 0), total_(totalFrames), stream_(stream) {}

namespace {

std::string clock(int64_t seconds) {
    char text[32];
    // 125 seconds give "2:05", 3725 give "1:02:05".
    if (seconds >= 3600) {
        std::snprintf(
            text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

} // namespace

std::string timeText(double elapsedSeconds, int64_t done, int64_t total) {
    const auto elapsed = static_cast<int64_t>(elapsedSeconds);
    std::string left = "--:--";
    // With 1 of 4 frames done after 7 seconds, 7 * 3 / 1 = 21 seconds are left. Rounding up keeps
    // "0:00" from showing while some time remains.
    if (done > 0 && total >= done) {
        const double rest =
            elapsedSeconds * static_cast<double>(total - done) / static_cast<double>(done);
        left = clock(static_cast<int64_t>(std::ceil(rest)));
    }
    return clock(elapsed) + " elapsed, " + left + " left";
}

void ProgressBar::update(int64_t framesDone, const std::string& note) {
    if (!enabled_) {
        return;
    }
    // Frames beyond the total still show as 100%.
    const int percent = static_cast<int>(std::min<int64_t>(100, framesDone * 100 / total_));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started_;
    const auto seconds = static_cast<int64_t>(elapsed.count());
    if (percent == shown_ && seconds == shownSeconds_ && note == note_) {
        return;
    }
    shown_ = percent;
    shownSeconds_ = seconds;
    note_ = note;
    constexpr int kWidth = 40;
    // At 33%, 33 * 40 / 100 gives 13 marks and 27 dots.
    const int filled = percent * kWidth / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    // The carriage return draws over the old line, and the escape sequence at the end erases what
    // a longer one left behind.
    std::fprintf(stream_, "\rrendering [%s] %3d%%  %s%s\033[K", bar.c_str(), percent,
                 timeText(elapsed.count(), std::min(framesDone, total_), total_).c_str(),
                 (note.empty() ? note : "," + note).c_str());
    std::fflush(stream_);
}

void ProgressBar::finish() {
    if (enabled_ && shown_ >= 0) {
        std::fprintf(stream_, "\r\033[K");
        std::fflush(stream_);
    }
    // -1 matches no percentage, so the next update draws even when nothing else changed.
    shown_ = -1;
}

bool stderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::string peakText(double peak) {
    // Written as a negation so that NaN takes this branch too and never reaches the logarithm.
    if (!(peak > 0.0)) {
        return "-inf dBFS";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(peak));
    return text;
}

std::string nonFiniteNote(int64_t count) {
    return count == 0 ? ""
                      : ", " + std::to_string(count) + " input sample" + (count == 1 ? "" : "s") +
                            " NaN or infinite (passed to the plug-in as they are)";
}

namespace {

// Output is a plain gain after everything else, so dividing it by the peak brings the peak to
// full scale; rounded down to three decimals, so that the setting as typed stays within.
std::string clipNote(const RenderSummary& s) {
    // Covers both -1, no Output setting, and 0, which cannot be lowered.
    if (s.outputSetting <= 0.0) {
        return "clipped in the file";
    }
    char text[160];
    // A peak of 1.5 with Output at 0.8 gives 3.5 dB and 0.8 / 1.5 = 0.5333, shown as 0.533.
    std::snprintf(text, sizeof text,
                  "clipped in the file: lower Output by %.1f dB, from %.3g to %.3f, to keep it "
                  "whole",
                  20.0 * std::log10(s.peak), s.outputSetting,
                  std::floor(s.outputSetting / s.peak * 1000.0) / 1000.0);
    return text;
}

} // namespace

std::string summaryLine(const RenderSummary& s) {
    if (s.kept) {
        return s.input + " -> " + s.output + ": kept the existing file (--no-clobber)";
    }
    char speed[48];
    if (s.wallSeconds > 0.0) {
        std::snprintf(speed, sizeof speed, "%.1fx real time", s.seconds / s.wallSeconds);
    } else {
        std::snprintf(speed, sizeof speed, "instant");
    }
    char line[64];
    std::snprintf(line, sizeof line, "%.2f s", s.seconds);
    // Only integer files are said to clip; a float file can hold samples above 1.
    const std::string clipped = s.integerFile && s.peak > 1.0 ? " (" + clipNote(s) + ")" : "";
    return s.input + " -> " + s.output + ": " + line + ", peak " + peakText(s.peak) + clipped +
           nonFiniteNote(s.nonFiniteInputs) + ", " + speed +
           (s.module.empty() ? "" : ", module " + s.module);
}

} // namespace larkvane::render
