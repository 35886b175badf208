#pragma once
// The common half of the preference bindings: they store one typed value per key, and the typed
// reads and writes of Preferences follow from that, so every binding reads a value of another
// type as absent in the same way.
#include <string>
#include <variant>

#include "platform/preferences.hpp"

namespace skyrace::platform {

/// A stored value with its type.
using PreferenceValue = std::variant<int, float, std::string>;

class TypedPreferences : public Preferences {
  public:
    /// The value under `key` with its type; absent when there is none.
    [[nodiscard]] virtual std::optional<PreferenceValue> Read(std::string_view key) const = 0;
    /// Stores `value` under `key`, replacing what was there, whatever its type.
    virtual void Write(std::string_view key, PreferenceValue value) = 0;

    [[nodiscard]] std::optional<int> FindInt(std::string_view key) const final {
        return Find<int>(key);
    }
    [[nodiscard]] std::optional<float> FindFloat(std::string_view key) const final {
        return Find<float>(key);
    }
    [[nodiscard]] std::optional<std::string> FindString(std::string_view key) const final {
        return Find<std::string>(key);
    }
    [[nodiscard]] bool HasKey(std::string_view key) const final { return Read(key).has_value(); }

    void SetInt(std::string_view key, int value) final { Write(key, value); }
    void SetFloat(std::string_view key, float value) final { Write(key, value); }
    void SetString(std::string_view key, std::string_view value) final {
        Write(key, std::string(value));
    }

  private:
    template <typename T>
    [[nodiscard]] std::optional<T> Find(std::string_view key) const {
        std::optional<PreferenceValue> value = Read(key);
        T* typed = value ? std::get_if<T>(&*value) : nullptr;
        return typed ? std::optional<T>(std::move(*typed)) : std::nullopt;
    }
};

}  // namespace skyrace::platform
