/*
 * Turns measured settings into the text of two CSV files, derives their names from the picture's
 * and decides whether an existing file may be replaced. Both texts number the settings from 1 in
 * vector order, so rows in one can be matched with rows in the other. The heading lines serve
 * twice, as the first line written and as the mark by which such a file is recognised later, so
 * after a change to a heading, files with the old one are no longer replaceable.
 */
#include "ResultFiles.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <sys/stat.h>

namespace larkvane::analyze {

namespace {
constexpr const char* kMeasurementsHeading =
    "setting,curve,frequency_hz,input_dbfs,output_dbfs,gain_db,thd_percent,residual_rms_dbfs";
constexpr const char* kSettingsHeading = "setting,label,name,value,display";

std::string stem(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "out.d/plot" stays whole, while
    // "out.d/plot.png" becomes "out.d/plot".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path;
    }
    return path.substr(0, dot);
}

std::string quoted(const std::string& field) {
    // Only a comma, a quote or a line break needs quoting; quotes inside are doubled, so a"b
    // becomes "a""b".
    if (field.find_first_of(",\"\n") == std::string::npos) {
        return field;
    }
    std::string out = "\"";
    for (char c : field) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string number(double value) {
    std::ostringstream text;
    // A stream's default of six significant digits would cut 1234.56789 to 1234.57.
    text << std::setprecision(10) << value;
    return text.str();
}

void writeTransfer(std::ostream& csv, const std::string& id, const char* curve,
                   const std::vector<TransferPoint>& points) {
    for (const TransferPoint& p : points) {
        // The gain is derived here: -20 in and -23.5 out give -3.5.
        csv << id << ',' << curve << ",1000," << number(p.inputDbfs) << ',' << number(p.outputDbfs)
            << ',' << number(p.outputDbfs - p.inputDbfs) << ',' << number(p.thdPercent) << ','
            << number(p.residualRmsDbfs) << '\n';
    }
}

} // namespace

bool replaceableResult(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link counts as present and then fails the
    // regular-file test, whatever it points to.
    if (lstat(path.c_str(), &info) != 0) {
        return true;
    }
    std::ifstream file(path);
    std::string first;
    // An empty or unreadable file leaves `first` empty, which matches neither heading, so it is
    // kept.
    std::getline(file, first);
    return S_ISREG(info.st_mode) && (first == kMeasurementsHeading || first == kSettingsHeading);
}

std::string measurementsPath(const std::string& picturePath) {
    return stem(picturePath) + ".csv";
}

std::string settingsPath(const std::string& picturePath) {
    return stem(picturePath) + ".settings.csv";
}

std::string measurementsText(const std::vector<MeasuredSetting>& settings,
                             const MeasureOptions& options) {
    std::ostringstream csv;
    csv << kMeasurementsHeading << '\n';
    for (std::size_t s = 0; s < settings.size(); ++s) {
        const std::string id = std::to_string(s + 1);
        for (const ResponsePoint& p : settings[s].response) {
            // The response holds gains, so the output level is worked out: a gain of 3 dB at -40
            // dBFS gives -37. The row ends in two empty fields because it has no distortion or
            // residual, which keeps it at eight columns.
            const double out = p.gainDb + options.responseLevelDbfs;
            csv << id << ",response," << number(p.frequency) << ','
                << number(options.responseLevelDbfs) << ',' << number(out) << ','
                << number(p.gainDb) << ",,\n";
        }
        writeTransfer(csv, id, "transfer", settings[s].transfer);
        writeTransfer(csv, id, "sweep", settings[s].sweep);
    }
    return csv.str();
}

std::string settingsText(const std::vector<MeasuredSetting>& settings) {
    std::ostringstream csv;
    csv << kSettingsHeading << '\n';
    for (std::size_t s = 0; s < settings.size(); ++s) {
        const MeasuredSetting& m = settings[s];
        const std::string prefix = std::to_string(s + 1) + ',' + quoted(m.label) + ',';
        for (std::size_t i = 0; i < m.names.size(); ++i) {
            // Nine significant digits are enough to read a float back exactly.
            csv << prefix << quoted(m.names[i]) << ',' << std::setprecision(9) << m.values[i] << ','
                << quoted(m.displays[i]) << '\n';
        }
        if (!m.figures) {
            continue;
        }
        const DerivedFigures& f = *m.figures;
        csv << prefix << "sample_rate," << number(f.sampleRate) << ",\n";
        csv << prefix << "stages," << f.stages << ",\n";
        csv << prefix << "threshold," << number(f.threshold) << ",\n";
        // The threshold is a linear amplitude: 0.5 is written as about -6.02 dB. The closing comma
        // leaves the display column empty, as in the other derived rows.
        csv << prefix << "threshold_db," << number(20.0 * std::log10(f.threshold)) << ",\n";
        csv << prefix << "low_cut_poles," << f.lowCutPoles << ",\n";
        csv << prefix << "high_cut_poles," << f.highCutPoles << ",\n";
    }
    return csv.str();
}

} // namespace larkvane::analyze
