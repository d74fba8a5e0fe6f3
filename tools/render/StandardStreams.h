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

// An input file opened for reading: standard input for "-"; a pipe (a FIFO, /dev/stdin, a
// shell's <(...)) read to its end once into a spool as standard input is, so that the reader
// can seek and the file can be opened again; anything else opened as it is. -1 with errno set
// when it does not open; throws RenderError when a pipe cannot be read.
int openInput(const std::string& path);

// An unlinked temporary file for output bound for standard output, which gets it only when it
// is complete (copyToStandardOutput). Throws RenderError.
int makeOutputSpool();

// Copies the whole of `fd` from its start to standard output. Throws RenderError.
void copyToStandardOutput(int fd);

} // namespace larkvane::render
