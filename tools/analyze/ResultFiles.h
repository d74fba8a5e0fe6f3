#pragma once

#include "Measurement.h"

#include <string>
#include <vector>

namespace larkvane::analyze {

// The numbers beside a picture "x.png": "x.csv" holds every curve of every setting (curve
// "response", "transfer" for notes started from silence, "sweep" for one rising tone), and
// "x.settings.csv" every parameter's value and display text and (for Larkvane) the derived figures.
std::string measurementsPath(const std::string& picturePath);
std::string settingsPath(const std::string& picturePath);

// Whether a measurement may go to `path`: nothing is there, or a file these writers made (its
// first line is one of their headings).
bool replaceableResult(const std::string& path);

// The two files' contents.
std::string measurementsText(const std::vector<MeasuredSetting>& settings,
                             const MeasureOptions& options);
std::string settingsText(const std::vector<MeasuredSetting>& settings);

} // namespace larkvane::analyze
