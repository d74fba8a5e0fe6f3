#pragma once

#include "Vst3Base.h"
#include "core/PluginIdentity.h"

namespace larkvane {

// The class saved sessions find the plug-in by: never to change.
constexpr vst3::Uid kVst3ClassUid =
    vst3::makeUid(kVst3ClassId[0], kVst3ClassId[1], kVst3ClassId[2], kVst3ClassId[3]);

// What a host's plug-in list files it under: an amp is a kind of distortion, on two channels.
constexpr const char* kVst3Category = "Audio Module Class";
constexpr const char* kVst3Subcategories = "Fx|Distortion|Stereo";
// The interface version these declarations follow.
constexpr const char* kVst3InterfaceVersion = "VST 3.7.14";

} // namespace larkvane
