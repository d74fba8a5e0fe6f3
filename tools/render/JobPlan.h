#pragma once

#include "BatchRender.h"
#include "RenderOptions.h"
#include "StereoSource.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace larkvane::render {

// The inputs a run renders: those named, or the built-in demo ("").
std::vector<std::string> jobInputs(const RenderOptions& o);

// The input of a job: a file, standard input ("-") or the built-in demo ("").
std::unique_ptr<StereoSource> openSource(const std::string& input);

// What the command line alone shows to be wrong with the outputs, before any file is opened.
// Throws UsageError.
void checkOutputRequest(const RenderOptions& o);

// Where each input goes, in what format, and how long it is. An input that does not open fails
// on its own turn; outputs that would collide, or land on an input, refuse the whole run
// (UsageError). What a rate does to the plug-in goes to `warnings` (when not null).
std::vector<BatchFile> planJobs(const RenderOptions& o, std::FILE* warnings);

} // namespace larkvane::render
