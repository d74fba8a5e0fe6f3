/*
 * Checks a VST descriptor before its functions and counts are used, and answers with the first
 * problem found or an empty text.
 */
#include "DescriptorCheck.h"

namespace larkvane::host {

namespace {

// The limits are inclusive: for inputs 1024 passes, while -1 gives "it claims -1 inputs (a plug-in
// has 0 to 1024)".
std::string countProblem(int32_t count, int32_t most, const char* what) {
    if (count >= 0 && count <= most) {
        return "";
    }
    return "it claims " + std::to_string(count) + " " + what + " (a plug-in has 0 to " +
           std::to_string(most) + ")";
}

} // namespace

std::string descriptorProblem(const vst::AEffect& effect) {
    if (effect.magic != vst::kEffectMagic) {
        return "its descriptor lacks the VST magic";
    }
    if (effect.dispatcher == nullptr || effect.getParameter == nullptr ||
        effect.setParameter == nullptr || effect.processReplacing == nullptr) {
        return "its descriptor lacks a function every host calls";
    }
    // All four texts are made first, then the first non-empty one is returned, so the order here
    // decides which problem is reported.
    for (const std::string& problem :
         {countProblem(effect.numParams, kMostParameters, "parameters"),
          countProblem(effect.numPrograms, kMostPrograms, "programs"),
          countProblem(effect.numInputs, kMostChannels, "inputs"),
          countProblem(effect.numOutputs, kMostChannels, "outputs")}) {
        if (!problem.empty()) {
            return problem;
        }
    }
    return "";
}

} // namespace larkvane::host
