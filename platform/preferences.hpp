#pragma once
// Stored preferences: integers, floats and texts by key, a presence test and an explicit flush.
// An absent key, or a key holding a value of another type, reads as absent: 0, 0.0 or "".
#include <optional>
#include <string>
#include <string_view>

namespace skyrace::platform {

class Preferences {
  public:
    virtual ~Preferences() = default;

    [[nodiscard]] virtual std::optional<int> FindInt(std::string_view key) const = 0;
    [[nodiscard]] virtual std::optional<float> FindFloat(std::string_view key) const = 0;
    [[nodiscard]] virtual std::optional<std::string> FindString(std::string_view key) const = 0;
    /// True when the key holds a value of any type.
    [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    /// Writes every change since the last flush to storage.
    virtual void Flush() = 0;

    [[nodiscard]] int GetInt(std::string_view key, int fallback = 0) const {
        return FindInt(key).value_or(fallback);
    }
    [[nodiscard]] float GetFloat(std::string_view key, float fallback = 0.0f) const {
        return FindFloat(key).value_or(fallback);
    }
    [[nodiscard]] std::string GetString(std::string_view key, std::string fallback = {}) const {
        return FindString(key).value_or(std::move(fallback));
    }
};

}  // namespace skyrace::platform
