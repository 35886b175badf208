#pragma once
// The localisation table: every text shown to the user is looked up by key in the current
// language, one of "English", "Chinese-T" and "Chinese-S" (numbered 0, 1, 2). The current
// language is kept across runs in the stored preferences by this class itself.
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/preferences.hpp"

namespace skyrace::platform {

inline constexpr int kLanguageCount = 3;
inline constexpr std::array<std::string_view, kLanguageCount> kLanguageNames = {
    "English", "Chinese-T", "Chinese-S"};

/// The number of a language name: "Chinese-T" 1, "Chinese-S" 2; any other name is English, 0.
[[nodiscard]] constexpr int LanguageNumber(std::string_view name) {
    for (int i = 1; i < kLanguageCount; ++i) {
        if (kLanguageNames[i] == name) return i;
    }
    return 0;
}

/// A table of key -> text per language, with the current language. Lookups never fail: a text
/// missing in the current language falls back to English, and a key missing altogether shows
/// as the key itself, so a gap in the table is visible but harmless.
class Localisation {
  public:
    /// The stored preference holding the current language's name.
    static constexpr std::string_view kLanguageKey = "Language";
    /// The table's file inside the assets folder.
    static constexpr std::string_view kFileName = "localisation.json";

    /// Takes the current language from `preferences`, which must outlive this object. The
    /// table starts empty.
    explicit Localisation(Preferences& preferences);
    /// The same, with the table of `file` loaded at once (see LoadFile), so that whatever is
    /// built from it next already reads its texts.
    Localisation(Preferences& preferences, const std::filesystem::path& file);

    /// Replaces the table by the file's. A missing or malformed file logs an error and leaves
    /// the table empty; false then.
    bool LoadFile(const std::filesystem::path& file);
    /// As LoadFile, from the text of a file; `origin` names it in error messages.
    bool LoadJson(std::string_view json, std::string_view origin = "localisation table");

    /// The text of `key` in the current language, else in English, else `key` itself.
    [[nodiscard]] std::string Text(std::string_view key) const;
    /// True when the table has a text of its own for `key` in language `number`.
    [[nodiscard]] bool HasText(std::string_view key, int number) const;
    /// Keys in the table.
    [[nodiscard]] std::size_t size() const { return table_.size(); }

    /// Makes `name` the current language (an unknown name means English) and stores it.
    void SetLanguage(std::string_view name);
    [[nodiscard]] std::string_view language() const { return kLanguageNames[language_]; }
    [[nodiscard]] int languageNumber() const { return language_; }

    /// Texts of one key by language number; absent where the table has none.
    using Texts = std::array<std::optional<std::string>, kLanguageCount>;
    using Table = std::map<std::string, Texts, std::less<>>;

    /// The whole table, key by key.
    [[nodiscard]] const Table& table() const { return table_; }

  private:
    Preferences& preferences_;
    Table table_;
    int language_ = 0;
};

}  // namespace skyrace::platform
