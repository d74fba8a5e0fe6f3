#pragma once

#include <string>

namespace larkvane::render {

// "-" names standard input (as INPUT) or standard output (as -o), as in sox and ffmpeg.
bool namesStandardStream(const std::string& name);

// All of standard input in a temporary file that is already unlinked, read from its start: the
// reader gets a file it can seek in whatever the format, and knows its length. Standard input
// is read on the first call; each call returns a descriptor of its own on the same spool.
// Throws RenderError.
int spoolStandardInput();

// An unlinked temporary file for output bound for standard output, which gets it only when it
// is complete (copyToStandardOutput). Throws RenderError.
int makeOutputSpool();

// Copies the whole of `fd` from its start to standard output. Throws RenderError.
void copyToStandardOutput(int fd);

} // namespace larkvane::render
