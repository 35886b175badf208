#pragma once
// Finding the game's assets folder at run time, the same way from an installed copy, a build
// folder and the tests.
#include <filesystem>
#include <optional>
#include <string_view>

namespace skyrace::platform {

/// The assets folder, searched in order: the SKYRACE_ASSETS environment variable; `assets`
/// beside the executable, one folder up and two folders up; the source tree's `assets` folder
/// known at build time. Empty, with a logged error, when none of them is a folder. A setting
/// that names no folder is logged and skipped, so a stale variable does not hide the assets.
[[nodiscard]] std::filesystem::path FindAssetsDir();

/// The search of FindAssetsDir with its inputs given: `setting` (the variable, when set), the
/// executable's folder (empty when unknown) and the built-in source-tree folder.
[[nodiscard]] std::filesystem::path FindAssetsDir(std::optional<std::string_view> setting,
                                                  const std::filesystem::path& exeDir,
                                                  const std::filesystem::path& builtIn);

/// The folder of the running executable; empty when the system does not tell.
[[nodiscard]] std::filesystem::path ExecutableDir();

}  // namespace skyrace::platform
