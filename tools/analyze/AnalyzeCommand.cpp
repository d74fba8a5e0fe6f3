/*
 * Carries out one measurement request, from the check on existing files to the finished picture
 * and its two tables. The module is first loaded to read its names and defaults, which turn the
 * caller's setting and the --compare groups into a plan with one entry per curve; each entry is
 * then measured and the results are drawn and written. Helpers return false with a message, and
 * runAnalyze alone prints it and picks the exit status. Nothing is written until every curve has
 * been measured.
 */
#include "AnalyzeCommand.h"

#include "FileSet.h"
#include "Measurement.h"
#include "ResponsePlot.h"
#include "ResultFiles.h"
#include "SettingLabel.h"
#include "tools/host/ModuleLocation.h"
#include "tools/host/PluginFailure.h"
#include "tools/host/PluginHost.h"
#include "tools/text/FileName.h"

#include <cmath>
#include <ostream>
#include <unistd.h>

namespace larkvane::analyze {

namespace {
constexpr const char* kTool = "larkvane-render: ";
constexpr int kUsageError = 2;

// The two lists run in parallel: entry i of both describes the same curve, so they must grow
// together.
struct Plan {
    std::vector<std::string> labels;
    std::vector<std::vector<text::Assignment>> assignments;
};

// What the picture names and the settings are read against, from the module that will be
// measured.
struct ModuleFacts {
    std::vector<std::string> parameterNames;
    std::vector<float> defaults;
    std::string effectName;
    intptr_t vendorVersion = 0;
};

// Without --compare the plan holds one curve, the base setting. With it there is one curve for
// each group, laid over the base, and the base gets none of its own.
bool makePlan(const AnalyzeRequest& request, const MeasuredModule& measured,
              const ModuleFacts& module, Plan& plan, std::string& error) {
    // What a fresh instance holds already is not sent again: a host sends only changes.
    std::vector<text::Assignment> base;
    for (const text::Assignment& a : measured.setting) {
        const auto index = static_cast<std::size_t>(a.index);
        // The bounds test comes first, so an index past the defaults, or a negative one that the
        // cast made huge, is kept and never used to read them. With a default of 0.5, a held 0.5
        // is dropped and a held 0.2 stays.
        if (index >= module.defaults.size() || a.value != module.defaults[index]) {
            base.push_back(a);
        }
    }
    if (request.compares.empty()) {
        plan.labels.push_back(settingLabel(base, module.defaults));
        plan.assignments.push_back(base);
        return true;
    }
    for (const std::string& group : request.compares) {
        std::vector<text::Assignment> extra;
        if (!text::parseAssignmentList(group, module.parameterNames, extra, error)) {
            error = "--compare " + error;
            return false;
        }
        std::vector<text::Assignment> all = base;
        // The group follows the base, so a parameter named in both appears twice with the group's
        // value last: compres=0.4 from the base, then compres=0.2.
        all.insert(all.end(), extra.begin(), extra.end());
        plan.labels.push_back(settingLabel(all, module.defaults));
        plan.assignments.push_back(all);
    }
    return true;
}

// Reads the defaults before any parameter is set. They are appended in index order, so `facts`
// must arrive with an empty list for a parameter's index to find its own default.
bool describeModule(const std::string& modulePath, ModuleFacts& facts, std::string& error) {
    const auto plugin = host::PluginHost::load(modulePath, error);
    if (!plugin) {
        return false;
    }
    facts.parameterNames = plugin->parameterNames();
    for (int i = 0; i < plugin->parameterCount(); ++i) {
        facts.defaults.push_back(plugin->getParameter(i));
    }
    facts.effectName = plugin->effectName();
    facts.vendorVersion = plugin->dispatch(vst::effGetVendorVersion);
    return true;
}
// Every setting of the plan, each measured on fresh instances.
bool measureAll(const Plan& plan, const std::string& modulePath, const MeasureOptions& options,
                std::vector<MeasuredSetting>& settings, std::string& error) {
    // Sized up front so that results keep the plan's order. The first failure stops the loop and
    // leaves later entries unmeasured, so the list is of use only after true.
    settings.resize(plan.labels.size());
    for (std::size_t i = 0; i < settings.size(); ++i) {
        settings[i].label = plan.labels[i];
        if (!measureSetting(modulePath, plan.assignments[i], options, settings[i], error)) {
            return false;
        }
    }
    return true;
}
} // namespace

int runAnalyze(const AnalyzeRequest& request, const MeasuredModule& measured, std::ostream& err) {
    const std::string csv = measurementsPath(request.picturePath);
    const std::string settingsCsv = settingsPath(request.picturePath);
    for (const std::string& beside : {csv, settingsCsv}) {
        // Tested before the module is loaded, so a refusal costs no measuring.
        if (!measured.force && !replaceableResult(beside)) {
            err << kTool << "will not write '" << beside << "' beside the picture: a file of "
                << "that name is there and holds no measurement; --force (-y) replaces it\n";
            return 1;
        }
    }
    std::string error;
    const std::string& modulePath = measured.path;
    MeasureOptions options;
    options.sampleRate = measured.sampleRate;
    options.doublePath = measured.doublePath;
    options.larkvaneFigures = measured.larkvane;
    // Declared outside the try block because the drawing after it needs both the results and the
    // module's names.
    std::vector<MeasuredSetting> settings;
    ModuleFacts module;
    try {
        if (!describeModule(modulePath, module, error)) {
            err << kTool << error << '\n';
            return 1;
        }
        Plan plan;
        if (!makePlan(request, measured, module, plan, error)) {
            err << kTool << error << '\n';
            // A --compare that cannot be read is an error of the command line and returns 2; a
            // failed load or measurement returns 1.
            return kUsageError;
        }
        if (!measureAll(plan, modulePath, options, settings, error)) {
            err << kTool << error << '\n';
            return 1;
        }
    } catch (const host::PluginError& e) {
        // The plug-in broke a rule of the interface while it was measured.
        err << kTool << e.what() << '\n';
        return 1;
    }
    const std::string heading =
        pictureHeading(module.effectName, module.vendorVersion, text::fileName(modulePath));
    // The picture and its numbers are replaced together, or none is.
    std::string picture;
    FileSet files;
    // Each step runs only if the one before succeeded, and commit comes last, so a failure in
    // drawing or staging leaves the existing files alone. `files` then removes its temporary files
    // as it goes out of scope.
    if (!drawPicture(request.picturePath, heading, settings, options, picture, error) ||
        !files.add(request.picturePath, picture, error) ||
        !files.add(csv, measurementsText(settings, options), error) ||
        !files.add(settingsCsv, settingsText(settings), error) || !files.commit(error)) {
        err << kTool << error << '\n';
        return 1;
    }
    if (measured.quiet) {
        return 0;
    }
    err << "wrote " << request.picturePath << ", " << csv << " and " << settingsCsv << '\n';
    return 0;
}

} // namespace larkvane::analyze
