#pragma once
// Stored preferences held in memory only: the binding for tests and the fallback when no file can
// be written. Values keep their type; reading a key as another type gives absent.
#include <functional>
#include <map>
#include <string>

#include "platform/typed_preferences.hpp"

namespace skyrace::platform {

class MemoryPreferences final : public TypedPreferences {
  public:
    using Entries = std::map<std::string, PreferenceValue, std::less<>>;

    [[nodiscard]] std::optional<PreferenceValue> Read(std::string_view key) const override;
    void Write(std::string_view key, PreferenceValue value) override;
    void DeleteKey(std::string_view key) override;
    /// Nothing to write; only counted, so tests can check that writers flush.
    void Flush() override { ++flushCount_; }

    [[nodiscard]] const Entries& entries() const { return entries_; }
    [[nodiscard]] int flushCount() const { return flushCount_; }

  private:
    Entries entries_;
    int flushCount_ = 0;
};

}  // namespace skyrace::platform
