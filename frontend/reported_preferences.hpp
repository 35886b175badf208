#pragma once
// The stored preferences as the front end writes them: every write also reports
// "pref <key> <value>" (key and value as stored), so that a script sees what the menus store.
#include <string>

#include "platform/preferences.hpp"
#include "presentation/presentation_events.hpp"

namespace skyrace::frontend {

/// Passes reads, writes and flushes to `store` and reports each write through `sink`.
class ReportedPreferences final : public platform::Preferences {
  public:
    ReportedPreferences(platform::Preferences& store, presentation::EventSink sink)
        : store_(store), sink_(std::move(sink)) {}

    [[nodiscard]] std::optional<int> FindInt(std::string_view key) const override {
        return store_.FindInt(key);
    }
    [[nodiscard]] std::optional<float> FindFloat(std::string_view key) const override {
        return store_.FindFloat(key);
    }
    [[nodiscard]] std::optional<std::string> FindString(std::string_view key) const override {
        return store_.FindString(key);
    }
    [[nodiscard]] bool HasKey(std::string_view key) const override { return store_.HasKey(key); }

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override { store_.DeleteKey(key); }
    void Flush() override { store_.Flush(); }

  private:
    void Line(std::string_view key, std::string_view value);

    platform::Preferences& store_;
    presentation::EventSink sink_;
};

/// A stored choice as the setup menus read it: the integer under `key` when it lies in 0..max;
/// 0 when it is absent, out of range or not an integer.
[[nodiscard]] int ReadChoice(const platform::Preferences& prefs, std::string_view key, int max);

}  // namespace skyrace::frontend
