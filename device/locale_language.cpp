/*
 * Derives the language number by case-sensitive text search in a locale name.
 */
#include "device/locale_language.hpp"

namespace skyrace::device {

int LanguageOfLocale(std::string_view locale) {
    // substr clamps, so an empty or one-letter locale gives 0. "zh_TW.UTF-8" gives 1 and
    // "zh_CN.UTF-8" gives 2.
    if (locale.substr(0, 2) != "zh") return 0;
    for (std::string_view traditional : {"TW", "HK", "MO", "Hant"}) {
        if (locale.find(traditional) != std::string_view::npos) return 1;
    }
    return 2;
}

int LanguageOfEnvironment(const std::function<const char*(const char*)>& get) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = get(name);
        if (value != nullptr && *value != '\0') return LanguageOfLocale(value);
    }
    return 0;
}

}  // namespace skyrace::device
