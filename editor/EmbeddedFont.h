#pragma once

#include <cstddef>

namespace larkvane::editor {

// DejaVu Sans, built into the library from Debian's fonts-dejavu-core (its licence is installed
// with the plug-ins).
extern const unsigned char kDejaVuSans[];
extern const std::size_t kDejaVuSansSize;

} // namespace larkvane::editor
