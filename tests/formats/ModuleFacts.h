#pragma once

// What a built module says about itself, as "KEY<TAB>VALUE" lines, for scripts/host-check to
// hold the hosts to. The module is only asked, never trusted to be right: the check compares
// what each host shows with these answers, and the format tests hold the answers themselves to
// what they must be.

#include <string>
#include <vector>

namespace formattest {

// KIND is vst (the VST 2.4 module, through its entry), ladspa (through its descriptor), lv2 (the
// bundle's description), clap (through its entry and plug-in factory) or vst3 (the bundle's
// module, through its factory). Throws std::runtime_error naming the cause.
std::vector<std::string> moduleFacts(const std::string& kind, const std::string& path);

} // namespace formattest
