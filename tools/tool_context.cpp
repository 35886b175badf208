/*
 * Connects the tools to their stored counters and the picture folder. Both writing functions
 * report an event only after the work is done, so an unchanged count or a failed picture sends
 * none.
 */
#include "tools/tool_context.hpp"

#include <system_error>

#include "platform/log.hpp"

namespace skyrace::tools {

int ReadCount(const platform::Preferences& prefs, std::string_view key) {
    const int count = prefs.GetInt(key);
    return count < 0 ? 0 : count;
}

void StoreCount(ToolContext& context, const std::string& key, int count) {
    if (context.prefs.GetInt(key) == count) return;
    context.prefs.SetInt(key, count);
    context.prefs.Flush();
    presentation::Report(context.events, "pref " + key + " " + std::to_string(count));
}

bool SavePicture(ToolContext& context, const platform::Image& picture, const std::string& name) {
    std::error_code error;
    std::filesystem::create_directories(context.folder, error);
    const std::string path = (context.folder / name).string();
    std::string why;
    // The order matters: a folder error skips the writer, and an empty writer is caught before the
    // call, which would throw. In that second case the logged reason is empty.
    if (error || !context.write || !context.write(picture, path, &why)) {
        platform::LogError("cannot write the picture {}: {}", path, error ? error.message() : why);
        return false;
    }
    presentation::Report(context.events, "picture " + name);
    return true;
}

}  // namespace skyrace::tools
