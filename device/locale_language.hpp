#pragma once
// The game's language (0 English, 1 Chinese-T, 2 Chinese-S) of a system locale: a "zh" locale
// of Taiwan, Hong Kong or Macao, or one written in Traditional script ("Hant"), is Chinese-T;
// any other "zh" locale Chinese-S; everything else English.
#include <functional>
#include <string_view>

namespace skyrace::device {

[[nodiscard]] int LanguageOfLocale(std::string_view locale);

/// The language of the locale the environment names for messages: the first of LC_ALL,
/// LC_MESSAGES and LANG that is set and not empty (as the C library chooses). `get` reads one
/// environment setting (null when it is not set).
[[nodiscard]] int LanguageOfEnvironment(const std::function<const char*(const char*)>& get);

}  // namespace skyrace::device
