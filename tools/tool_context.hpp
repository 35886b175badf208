#pragma once
// What every developer tool needs from the app: the stored preferences that keep its picture
// counters, the folder its pictures go to, the PNG writer and the event lines.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/image.hpp"
#include "platform/preferences.hpp"
#include "presentation/presentation_events.hpp"

namespace skyrace::tools {

/// Writes a picture as a PNG file at `path`; false with the reason in `why` on failure.
using PictureWriter =
    std::function<bool(const platform::Image& picture, const std::string& path, std::string* why)>;

struct ToolContext {
    platform::Preferences& prefs;
    /// The pictures' folder; made when the first picture is written.
    std::filesystem::path folder;
    PictureWriter write;
    presentation::EventSink events;
};

/// The picture counter stored under `key`; a missing or negative value reads as 0.
[[nodiscard]] int ReadCount(const platform::Preferences& prefs, std::string_view key);
/// Stores `count` under `key`, flushes and reports the `pref` line; nothing when the store reads as
/// that value already (an absent key reads as 0).
void StoreCount(ToolContext& context, const std::string& key, int count);
/// Writes `picture` as `name` in the pictures' folder (which it makes when missing) and reports
/// "picture NAME"; false, with the reason logged, when it cannot. `name` is the tool's own
/// file name, never outside text.
bool SavePicture(ToolContext& context, const platform::Image& picture, const std::string& name);

}  // namespace skyrace::tools
