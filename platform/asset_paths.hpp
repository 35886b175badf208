#pragma once
// Finding the game's assets folder at run time, the same way from an installed copy, a build
// folder and the tests.
#include <filesystem>
#include <optional>
#include <string_view>

namespace skyrace::platform {

/// The assets folder, searched in order: the SKYRACE_ASSETS environment variable; `assets`
/// beside the executable, one folder up and two folders up (a build folder links its `assets`
/// to the source tree's); the installed folder, kInstalledAssets from the executable's folder.
/// Empty, with a logged error, when none of them is a folder. A setting that names no folder is
/// logged and skipped, so a stale variable does not hide the assets. Every place is found from
/// the executable itself: a copy of the program never reads the tree it was built in.
[[nodiscard]] std::filesystem::path FindAssetsDir();

/// Where an installed program keeps its assets, relative to its own folder (the program in
/// lib/skyrace, the assets in share/skyrace of the same prefix).
inline constexpr std::string_view kInstalledAssets = "../../share/skyrace";

/// The search of FindAssetsDir with its inputs given: `setting` (the variable, when set), the
/// executable's folder (empty when unknown) and the installed folder relative to it.
[[nodiscard]] std::filesystem::path FindAssetsDir(std::optional<std::string_view> setting,
                                                  const std::filesystem::path& exeDir,
                                                  const std::filesystem::path& installed);

/// The folder of the running executable; empty when the system does not tell.
[[nodiscard]] std::filesystem::path ExecutableDir();

}  // namespace skyrace::platform
