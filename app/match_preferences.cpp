#include "app/match_preferences.hpp"

#include <filesystem>

#include "platform/desktop/data_dir.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"

namespace skyrace::app {

namespace {

/// `dataDir`, or the user's data folder when it is empty.
std::filesystem::path DataDir(const std::string& dataDir) {
    return dataDir.empty() ? platform::DefaultDataDir() : std::filesystem::path(dataDir);
}

}  // namespace

std::filesystem::path PicturesDir(const std::string& dataDir) {
    const std::filesystem::path dir = DataDir(dataDir);
    return dir.empty() ? dir : dir / "pictures";
}

std::unique_ptr<platform::Preferences> OpenMatchPreferences(const std::string& dataDir,
                                                            bool needStore) {
    if (dataDir.empty() && !needStore) return std::make_unique<platform::MemoryPreferences>();
    const std::filesystem::path dir = DataDir(dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // No data folder: the empty path keeps the preferences in memory, never in the folder the
    // program was started from.
    return std::make_unique<platform::SqlitePreferences>(
        dir.empty() ? dir : dir / platform::SqlitePreferences::kFileName);
}

}  // namespace skyrace::app
