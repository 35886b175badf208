/*
 * Picks the base folder from the environment and makes sure the app's own folder exists below it,
 * with an empty path standing for "none" at each step.
 */
#include "platform/desktop/data_dir.hpp"

#include <cstdlib>
#include <system_error>

#include "platform/log.hpp"

namespace skyrace::platform {

namespace {

// A variable that is unset, empty or relative is ignored, as the XDG base directory rules ask.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path DefaultDataDir() {
    // A relative value such as "data" comes back empty here and so falls through to HOME, just
    // like an unset one.
    std::filesystem::path base = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (base.empty()) {
        const std::filesystem::path home = AbsoluteFromEnvironment("HOME");
        if (home.empty()) {
            LogError("no data folder: neither XDG_DATA_HOME nor HOME is an absolute path");
            return {};
        }
        base = home / ".local" / "share";
    }
    const std::filesystem::path dir = base / "skyrace";
    // The error_code overloads report a failure here instead of throwing. A folder that already
    // exists is no error.
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir, error)) {
        LogError("cannot create the data folder '{}' ({})", dir.string(),
                 error ? error.message() : std::string("not a folder"));
        return {};
    }
    return dir;
}

}  // namespace skyrace::platform
