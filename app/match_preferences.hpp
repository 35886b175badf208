#pragma once
// The stored preferences a local match reads (the user rule slots) and its presentation writes
// (the volume): `preferences.sqlite3` in the data folder. Used by the headless match and the
// window, so both find the same store.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/preferences.hpp"

namespace skyrace::app {

/// The store in `dataDir`, or in the user's data folder when it is empty; kept in memory when
/// there is no data folder. `needStore` false with no `dataDir` keeps them in memory at once
/// (rule slots 0 and 1 of a headless match read nothing stored).
[[nodiscard]] std::unique_ptr<platform::Preferences> OpenMatchPreferences(
    const std::string& dataDir, bool needStore);

/// The folder of the developer tools' pictures: `pictures` in `dataDir`, or in the user's data
/// folder when it is empty; empty when there is no data folder.
[[nodiscard]] std::filesystem::path PicturesDir(const std::string& dataDir);

}  // namespace skyrace::app
