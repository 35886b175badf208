#include "app/match_preferences.hpp"

#include <filesystem>

#include "platform/desktop/data_dir.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"

namespace skyrace::app {

std::unique_ptr<platform::Preferences> OpenMatchPreferences(const std::string& dataDir,
                                                            bool needStore) {
    if (dataDir.empty() && !needStore) return std::make_unique<platform::MemoryPreferences>();
    const std::filesystem::path dir =
        dataDir.empty() ? platform::DefaultDataDir() : std::filesystem::path(dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // No data folder: the empty path keeps the preferences in memory, never in the folder the
    // program was started from.
    return std::make_unique<platform::SqlitePreferences>(
        dir.empty() ? dir : dir / platform::SqlitePreferences::kFileName);
}

}  // namespace skyrace::app
