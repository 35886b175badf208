// The font the window finds on a stock desktop draws every character of the game's texts in
// all three languages (the localisation table and the title pictures): none shows as a gap.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frontend/main_menu_gui.hpp"
#include "platform/asset_paths.hpp"
#include "platform/localisation.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/sdl/sdl_font.hpp"
#include "platform/text.hpp"

namespace skyrace::render_test {
namespace {

/// Adds every code point of `text` to `chars`.
void Collect(std::string_view text, std::set<char32_t>& chars) {
    std::size_t pos = 0;
    for (char32_t c = 0; platform::NextCodePoint(text, pos, c);)
        chars.insert(c);
}

TEST(LanguageFont, HasAGlyphForEveryCharacterOfTheThreeTables) {
    platform::MemoryPreferences prefs;
    platform::Localisation table(prefs);
    ASSERT_TRUE(table.LoadFile(platform::FindAssetsDir() / platform::Localisation::kFileName));
    std::set<char32_t> chars;
    std::size_t texts = 0;
    for (const auto& [key, languages] : table.table()) {
        for (const auto& text : languages) {
            if (!text) continue;
            Collect(*text, chars);
            ++texts;
        }
    }
    for (std::string_view title : frontend::TitleSelect::kTitles)
        Collect(title, chars);
    ASSERT_GT(texts, 3 * 60u);

    const auto font = platform::sdl::SdlFont::Open();
    ASSERT_NE(font, nullptr) << "no font found (fonts-wqy-microhei)";
    std::string missing;
    for (char32_t c : chars) {
        platform::GlyphBitmap glyph;
        if (c != U' ' && c != U'\n' && !font->Rasterize(c, 24, glyph)) {
            missing += "U+" + std::to_string(static_cast<unsigned>(c)) + " ";
        }
    }
    EXPECT_EQ(missing, "") << "in " << font->path();
    EXPECT_GT(chars.size(), 200u) << "the Chinese tables are in";
}

}  // namespace
}  // namespace skyrace::render_test
