#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace larkvane::render {

// A one-line bar on a terminal with the time taken and an estimate of the time left, as sox
// and ffmpeg show them, redrawn only when what it shows changes; silent when disabled.
// finish() clears the line so the summary starts on a clean one.
class ProgressBar {
  public:
    ProgressBar(bool enabled, int64_t totalFrames, std::FILE* stream = stderr);
    // `note` follows the percentage ("3 of 16 files").
    void update(int64_t framesDone, const std::string& note = "");
    // Clears the line; the next update draws it again.
    void finish();

  private:
    bool enabled_;
    int64_t total_;
    std::FILE* stream_;
    int shown_ = -1;
    int64_t shownSeconds_ = -1;
    std::string note_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// "0:07 elapsed, 0:21 left" for `done` of `total` after `elapsedSeconds`; "--:--" left while
// nothing is done to estimate from. Minutes run past 59; hours show from the first.
std::string timeText(double elapsedSeconds, int64_t done, int64_t total);

// Whether standard error is a terminal a bar can be drawn on.
bool stderrIsTerminal();

struct RenderSummary {
    std::string input;
    std::string output;
    double seconds = 0.0;        // audio rendered, tail included
    double peak = 0.0;           // full scale 1
    double wallSeconds = 0.0;    // time the render took
    bool integerFile = false;    // samples beyond full scale were clipped on writing
    std::string module;          // the plug-in file that rendered it
    int64_t nonFiniteInputs = 0; // input samples that were NaN or infinite
    bool kept = false;           // --no-clobber found the output there and rendered nothing
    double outputSetting = -1.0; // Larkvane's Output (a plain gain) as rendered; -1: none
};

// "in.wav -> out.wav: 12.50 s, peak -3.1 dBFS, 87.2x real time, module /usr/lib/vst/larkvane.so";
// for a kept output, what was kept. An integer file that clipped is said to, with the Output
// setting that keeps the peak within full scale when there is one.
std::string summaryLine(const RenderSummary& summary);

// ", 3 input samples NaN or infinite (passed to the plug-in as they are)"; nothing for none.
std::string nonFiniteNote(int64_t count);

// Peak in dBFS with one decimal, "-inf" for silence.
std::string peakText(double peak);

} // namespace larkvane::render
