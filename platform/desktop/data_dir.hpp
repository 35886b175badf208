#pragma once
// The user's data folder on a desktop, where the stored preferences live.
#include <filesystem>

namespace skyrace::platform {

/// `$XDG_DATA_HOME/skyrace` when that variable holds an absolute path, else
/// `$HOME/.local/share/skyrace`; the folder is created when missing. Empty, with a logged error,
/// when there is no home or the folder cannot be made; the caller then keeps preferences in
/// memory. A `--data-dir` option replaces this choice.
[[nodiscard]] std::filesystem::path DefaultDataDir();

}  // namespace skyrace::platform
