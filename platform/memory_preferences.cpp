#include "platform/memory_preferences.hpp"

namespace skyrace::platform {

template <typename T>
std::optional<T> MemoryPreferences::Find(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    const T* value = std::get_if<T>(&it->second);
    return value ? std::optional<T>(*value) : std::nullopt;
}

std::optional<int> MemoryPreferences::FindInt(std::string_view key) const {
    return Find<int>(key);
}

std::optional<float> MemoryPreferences::FindFloat(std::string_view key) const {
    return Find<float>(key);
}

std::optional<std::string> MemoryPreferences::FindString(std::string_view key) const {
    return Find<std::string>(key);
}

bool MemoryPreferences::HasKey(std::string_view key) const {
    return entries_.contains(key);
}

void MemoryPreferences::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) entries_.erase(it);
}

void MemoryPreferences::Set(std::string_view key, PreferenceValue value) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second = std::move(value);
    } else {
        entries_.emplace(std::string(key), std::move(value));
    }
}

}  // namespace skyrace::platform
