/*
 * Keeps typed values in a map for as long as the object lives.
 */
#include "platform/memory_preferences.hpp"

namespace skyrace::platform {

// The map's transparent comparison finds a string_view without building a string first.
std::optional<PreferenceValue> MemoryPreferences::Read(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? std::nullopt : std::optional<PreferenceValue>(it->second);
}

// Overwriting replaces the value's type too; a key string is built only for a new entry.
void MemoryPreferences::Write(std::string_view key, PreferenceValue value) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second = std::move(value);
    } else {
        entries_.emplace(std::string(key), std::move(value));
    }
}

void MemoryPreferences::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) entries_.erase(it);
}

}  // namespace skyrace::platform
