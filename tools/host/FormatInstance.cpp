/*
 * Turns the path of a plug-in module into a running instance of the format it exports. The path is
 * first resolved to a library file, that file is probed for known entry symbols, and the format
 * found picks the FormatInstance subclass to build. VST 2.4 and CLAP modules come from
 * process-wide caches behind a lock, which loadModule can fill ahead of openInstance. Runtime
 * errors thrown on the way are caught and handed to fail, so the caller's FailurePolicy decides
 * how they end.
 */
#include "FormatInstance.h"

#include "FormatInstances.h"
#include "SharedLibrary.h"

#if LARKVANE_HOST_PORTED
#include "PortedFormatInstance.h"
#endif

#include <map>
#include <mutex>
#include <stdexcept>

#if !defined(_WIN32)
#include <sys/utsname.h>
#endif

namespace larkvane::host {

namespace {

// The text must be longer than the ending: a bare ".vst3" does not count as a bundle, and
// bundleStem can cut the extension without running below zero.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The bundle's name without its folder or the extension.
std::string bundleStem(const std::string& bundle, const std::string& extension) {
    const std::size_t slash = bundle.rfind('/');
    const std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    return name.substr(0, name.size() - extension.size());
}

// "/" alone stays "/", since endsWith wants at least one character before the ending.
std::string withoutFinalSlash(std::string path) {
    while (endsWith(path, "/")) {
        path.pop_back();
    }
    return path;
}

// The folder of a VST3 bundle that holds this machine's library, as hosts name it.
std::string vst3MachineFolder() {
#if defined(_WIN32)
    return "x86_64-win";
#else
    // An ARM machine that reports "aarch64" gives "aarch64-linux"; x86_64 stands in only when
    // uname fails.
    utsname system{};
    return std::string(uname(&system) == 0 ? system.machine : "x86_64") + "-linux";
#endif
}

// Kept loaded for the process: instances made from them may be alive until it ends.
template <typename AnyModule> const AnyModule& loadedModule(const std::string& path) {
    // Lock and map exist once per module type, so VST 2.4 and CLAP modules have separate caches.
    // The map is allocated and never deleted, so no static destructor unloads a module while
    // instances may still use it.
    static std::mutex lock;
    static auto* loaded = new std::map<std::string, std::unique_ptr<AnyModule>>;
    // Held through the loading too: a second thread asking for the same path waits and gets the
    // same module.
    const std::lock_guard<std::mutex> guard(lock);
    // When the constructor below throws, the entry stays null and the next call for that path
    // tries again. References handed out stay valid as the map grows, because each module has its
    // own allocation.
    std::unique_ptr<AnyModule>& module = (*loaded)[path];
    if (module == nullptr) {
        module = std::make_unique<AnyModule>(path, FailurePolicy::raise);
    }
    return *module;
}

void keepLoaded(PluginFormat format, const std::string& library) {
    switch (format) {
    case PluginFormat::vst2:
        loadedModule<Module>(library);
        return;
    case PluginFormat::vst3:
        vst3Factory(library);
        return;
    case PluginFormat::clap:
        loadedModule<ClapModule>(library);
        return;
    case PluginFormat::lv2:
    case PluginFormat::ladspa:
        break;
    }
#if LARKVANE_HOST_PORTED
    // Asking for descriptor 0 makes the library load and shows that it has a first plug-in. An
    // empty error means there was no message to pass on, so one is made here.
    std::string error;
    const bool found = format == PluginFormat::lv2 ? lv2Descriptor(library, 0, error) != nullptr
                                                   : ladspaDescriptor(library, 0, error) != nullptr;
    if (!found) {
        throw std::runtime_error(error.empty() ? library + ": no plug-in 0" : error);
    }
#else
    throw std::runtime_error(std::string("this build hosts no ") + formatName(format) + " modules");
#endif
}

// VST 2.4 and CLAP instances borrow a cached module, which must outlive them; the others are given
// the library path. The function ends in fail without a return, so it relies on fail not coming
// back.
std::unique_ptr<FormatInstance> makeInstance(PluginFormat format, const std::string& library,
                                             const InstanceSetup& setup, FailurePolicy policy) {
    switch (format) {
    case PluginFormat::vst2:
        return std::make_unique<Vst2FormatInstance>(loadedModule<Module>(library), setup, policy);
    case PluginFormat::vst3:
        return std::make_unique<Vst3FormatInstance>(library, setup, policy);
    case PluginFormat::clap:
        return std::make_unique<ClapFormatInstance>(loadedModule<ClapModule>(library), setup,
                                                    policy);
#if LARKVANE_HOST_PORTED
    case PluginFormat::lv2:
        return std::make_unique<PortedFormatInstance>(PortFormat::Lv2, library, setup, policy);
    case PluginFormat::ladspa:
        return std::make_unique<PortedFormatInstance>(PortFormat::Ladspa, library, setup, policy);
#else
    case PluginFormat::lv2:
    case PluginFormat::ladspa:
        break;
#endif
    }
    fail(policy, std::string("this build hosts no ") + formatName(format) + " modules");
}

} // namespace

const char* formatName(PluginFormat format) {
    switch (format) {
    case PluginFormat::vst2:
        return "VST 2.4";
    case PluginFormat::vst3:
        return "VST3";
    case PluginFormat::clap:
        return "CLAP";
    case PluginFormat::lv2:
        return "LV2";
    case PluginFormat::ladspa:
        return "LADSPA";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// The default for a format without 64-bit blocks; Vst2FormatInstance also calls it when its
// plug-in has no double processing.
void FormatInstance::process(const double* const*, double* const*, uint32_t) {
    fail(policy_, std::string("the ") + formatName(format()) + " instance takes no 64-bit blocks");
}

std::string FormatInstance::valueText(int, float) {
    fail(policy_, std::string("the ") + formatName(format()) + " instance shows no texts");
}

std::string moduleLibrary(const std::string& path) {
    std::string bundle = withoutFinalSlash(path);
    if (endsWith(bundle, ".vst3")) {
#if defined(_WIN32)
        const std::string suffix = ".vst3";
#else
        const std::string suffix = ".so";
#endif
        // A .vst3 path can be a single library or a folder. Loading it tells them apart, since a
        // folder cannot be opened as a library.
        const SharedLibrary asFile(bundle);
        if (asFile.isOpen()) {
            return bundle; // a VST3 module file, not a bundle
        }
        // On 64-bit x86 Linux, "/p/Lark.vst3/" becomes
        // "/p/Lark.vst3/Contents/x86_64-linux/Lark.so".
        return bundle + "/Contents/" + vst3MachineFolder() + "/" + bundleStem(bundle, ".vst3") +
               suffix;
    }
    if (endsWith(bundle, ".lv2")) {
        return bundle + "/" + bundleStem(bundle, ".lv2") + ".so";
    }
    return path;
}

// A bundle's name only decides which file is opened; the format comes from the symbols that file
// exports. The library is opened here just for the lookup, and the instance or cache loads it for
// itself afterwards.
PluginFormat moduleFormat(const std::string& path, FailurePolicy policy) {
    const std::string library = moduleLibrary(path);
    const SharedLibrary opened(library);
    if (!opened.isOpen()) {
        fail(policy, "cannot load plug-in '" + library + "': " + opened.error());
    }
    // In this order: a module with several entries is what the first names.
    const std::pair<const char*, PluginFormat> entries[] = {
        {"clap_entry", PluginFormat::clap},    {"GetPluginFactory", PluginFormat::vst3},
        {"lv2_descriptor", PluginFormat::lv2}, {"ladspa_descriptor", PluginFormat::ladspa},
        {"VSTPluginMain", PluginFormat::vst2}, {"main", PluginFormat::vst2}};
    for (const auto& [symbol, format] : entries) {
        if (opened.symbol(symbol) != nullptr) {
            return format;
        }
    }
    fail(policy, "'" + library + "' exports no plug-in entry of the five formats");
}

PluginFormat loadModule(const std::string& path, FailurePolicy policy) {
    const PluginFormat format = moduleFormat(path, policy);
    const std::string library = moduleLibrary(path);
    // moduleFormat stays outside the try because it already applies the policy; keepLoaded takes
    // none and throws.
    try {
        keepLoaded(format, library);
    } catch (const std::runtime_error& e) {
        fail(policy, e.what());
    }
    return format;
}

std::unique_ptr<FormatInstance> openInstance(const std::string& path, const InstanceSetup& setup,
                                             FailurePolicy policy) {
    const PluginFormat format = moduleFormat(path, policy);
    try {
        return makeInstance(format, moduleLibrary(path), setup, policy);
    } catch (const std::runtime_error& e) {
        // The VST3 host and the module caches throw whatever the caller asked for.
        fail(policy, e.what());
    }
}

} // namespace larkvane::host
