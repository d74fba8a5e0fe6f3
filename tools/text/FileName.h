#pragma once

#include <string>

namespace larkvane::text {

// What follows the last slash: "song.wav" for "take.1/song.wav", the whole path when it has none.
std::string fileName(const std::string& path);

// What follows the last dot of the file name, as written: "wav" for "take.1/song.wav". Empty
// when the name has no dot, or only the dot of a hidden file (".wav").
std::string fileExtension(const std::string& path);

// The path without its extension and that extension's dot.
std::string withoutExtension(const std::string& path);

// The folder the path names a file in: "take.1" for "take.1/song.wav", "." when the path has no
// slash, "/" for a file at the root.
std::string folderName(const std::string& path);

} // namespace larkvane::text
