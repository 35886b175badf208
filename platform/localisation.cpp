// The table's file is one JSON object mapping each key to an object of language name -> text:
//   { "Ready": { "English": "Get ready", "Chinese-T": "準備", "Chinese-S": "准备" }, ... }
// A language may be left out (it falls back to English); any other shape rejects the whole file.
#include "platform/localisation.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.hpp"

namespace skyrace::platform {

namespace {

// Fills `table` from the parsed file; the first fault found, or empty when there is none.
std::string ReadTable(const nlohmann::json& root, Localisation::Table& table) {
    if (!root.is_object()) return "the top level is not an object of keys";
    for (const auto& [key, languages] : root.items()) {
        if (!languages.is_object()) return "the entry of '" + key + "' is not an object";
        Localisation::Texts& texts = table[key];
        for (const auto& [language, text] : languages.items()) {
            const int number = LanguageNumber(language);
            if (kLanguageNames[number] != language) {
                return "the entry of '" + key + "' names an unknown language '" + language + "'";
            }
            if (!text.is_string()) {
                return "the " + language + " text of '" + key + "' is not a string";
            }
            texts[number] = text.get<std::string>();
        }
    }
    return {};
}

}  // namespace

Localisation::Localisation(Preferences& preferences)
    : preferences_(preferences), language_(LanguageNumber(preferences.GetString(kLanguageKey))) {}

Localisation::Localisation(Preferences& preferences, const std::filesystem::path& file)
    : Localisation(preferences) {
    (void)LoadFile(file);
}

bool Localisation::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        table_.clear();
        LogError("cannot read the localisation table '{}'; texts show their keys", file.string());
        return false;
    }
    return LoadJson(text.str(), file.string());
}

bool Localisation::LoadJson(std::string_view json, std::string_view origin) {
    table_.clear();
    Table table;
    std::string why;
    // The parser reports errors by exception; they end here as a logged error.
    try {
        why = ReadTable(nlohmann::json::parse(json.begin(), json.end()), table);
    } catch (const nlohmann::json::exception& error) {
        why = error.what();
    }
    if (!why.empty()) {
        LogError("localisation table '{}' is malformed ({}); texts show their keys", origin, why);
        return false;
    }
    table_ = std::move(table);
    return true;
}

std::string Localisation::Text(std::string_view key) const {
    const auto it = table_.find(key);
    if (it == table_.end()) return std::string(key);
    const Texts& texts = it->second;
    if (texts[language_]) return *texts[language_];
    if (texts[0]) return *texts[0];
    return std::string(key);
}

bool Localisation::HasText(std::string_view key, int number) const {
    const auto it = table_.find(key);
    return it != table_.end() && number >= 0 && number < kLanguageCount &&
           it->second[number].has_value();
}

void Localisation::SetLanguage(std::string_view name) {
    language_ = LanguageNumber(name);
    preferences_.SetString(kLanguageKey, kLanguageNames[language_]);
    preferences_.Flush();
}

}  // namespace skyrace::platform
