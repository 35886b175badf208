#pragma once
// Stored preferences held in memory only: the binding for tests and the fallback when no file can
// be written. Values keep their type; reading a key as another type gives absent.
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "platform/preferences.hpp"

namespace skyrace::platform {

/// A stored value with its type.
using PreferenceValue = std::variant<int, float, std::string>;

class MemoryPreferences final : public Preferences {
  public:
    using Entries = std::map<std::string, PreferenceValue, std::less<>>;

    [[nodiscard]] std::optional<int> FindInt(std::string_view key) const override;
    [[nodiscard]] std::optional<float> FindFloat(std::string_view key) const override;
    [[nodiscard]] std::optional<std::string> FindString(std::string_view key) const override;
    [[nodiscard]] bool HasKey(std::string_view key) const override;

    void SetInt(std::string_view key, int value) override { Set(key, value); }
    void SetFloat(std::string_view key, float value) override { Set(key, value); }
    void SetString(std::string_view key, std::string_view value) override {
        Set(key, std::string(value));
    }
    void DeleteKey(std::string_view key) override;
    /// Nothing to write; only counted, so tests can check that writers flush.
    void Flush() override { ++flushCount_; }

    /// Stores a value of any of the three types under `key`, replacing what was there.
    void Set(std::string_view key, PreferenceValue value);
    [[nodiscard]] const Entries& entries() const { return entries_; }
    [[nodiscard]] int flushCount() const { return flushCount_; }

  private:
    template <typename T>
    [[nodiscard]] std::optional<T> Find(std::string_view key) const;

    Entries entries_;
    int flushCount_ = 0;
};

}  // namespace skyrace::platform
