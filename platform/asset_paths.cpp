/*
 * Locates the assets folder by probing the disk. The overload without parameters gathers the
 * environment variable and the executable's folder and passes them to the other, which depends
 * only on its arguments and the disk, so a test can supply its own folders. Nothing is cached:
 * each call searches again.
 */
#include "platform/asset_paths.hpp"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/log.hpp"

namespace skyrace::platform {

namespace {

bool IsDir(const std::filesystem::path& path) {
    // With an error_code, a missing or unreadable path counts as no folder instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::filesystem::path ExecutableDir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path FindAssetsDir(std::optional<std::string_view> setting,
                                    const std::filesystem::path& exeDir,
                                    const std::filesystem::path& installed) {
    if (setting && !setting->empty()) {
        const std::filesystem::path chosen(*setting);
        if (IsDir(chosen)) return chosen;
        LogError("SKYRACE_ASSETS names '{}', which is not a folder; looking elsewhere", *setting);
    }
    std::vector<std::filesystem::path> candidates;
    // An empty exeDir would make these paths relative to the working directory, so no candidates
    // are tried then.
    if (!exeDir.empty()) {
        candidates = {exeDir / "assets", exeDir / ".." / "assets", exeDir / ".." / ".." / "assets",
                      exeDir / installed};
    }
    for (const std::filesystem::path& candidate : candidates) {
        if (!IsDir(candidate)) continue;
        // Resolved on disk, not lexically: ".." after a symlinked folder means its real parent.
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::canonical(candidate, error);
        return error ? candidate : resolved;
    }
    LogError("no assets folder found (set SKYRACE_ASSETS to the folder that holds them)");
    return {};
}

std::filesystem::path FindAssetsDir() {
    const char* setting = std::getenv("SKYRACE_ASSETS");
    // A string_view must not be built from getenv's null pointer, so an unset variable becomes
    // nullopt.
    return FindAssetsDir(setting ? std::optional<std::string_view>(setting) : std::nullopt,
                         ExecutableDir(), kInstalledAssets);
}

}  // namespace skyrace::platform
