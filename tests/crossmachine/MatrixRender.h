#pragma once

#include "MatrixCases.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::crossmachine {

// One case's output as the plug-in wrote it: frames of interleaved left and right samples,
// float or double, in this machine's byte order. Empty with a message when it could not render.
struct RenderedCase {
    std::vector<uint8_t> bytes;
    std::string error;
    int x87WordAfter = -1; // the thread's x87 control word once rendered, where there is one
};

// Renders one case on a fresh instance on a thread of its own, as the first instance there: the
// plug-in seeds its random sequences per thread, so a case does not depend on the ones before.
// An x87 control word of 0 or more is set on that thread first.
// Each block's values are set as the format's host sets them (for CLAP and VST3, changes at the
// block's first frame). The module is hosted through the host library's one instance type.
RenderedCase renderCase(const std::string& module, const MatrixCase& c, int x87Word = -1);

// The display text of each of a fixed list of parameter values, one "BITS TEXT" line per value,
// made on a fresh instance on a thread of its own (with that x87 control word, when 0 or more).
// Empty with a message in `error` when the module cannot be hosted.
std::string displayTexts(const std::string& module, int x87Word, std::string& error);

// Where the display texts go inside a render folder.
constexpr const char* kDisplayTextsFile = "display-texts.txt";

// The file a case's output goes to inside a render folder.
std::string caseFileName(const MatrixCase& c);

// FNV-1a, 64 bits: enough to tell two renders apart at a glance in a log.
uint64_t hashBytes(const std::vector<uint8_t>& bytes);

} // namespace larkvane::crossmachine
