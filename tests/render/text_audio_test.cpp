// UTF-8 decoding for labels, the font search, the synthesised sound effects and both sound
// bindings (SDL2_mixer runs on the dummy driver here).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_font.hpp"
#include "platform/text.hpp"
#include "presentation/sound_clips.hpp"

namespace skyrace::platform {
namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, DecodesOrReplacesEveryByte) {
    std::u32string out;
    std::size_t pos = 0;
    char32_t cp = 0;
    // The loop relies on NextCodePoint to move pos forward and to return false once the bytes run
    // out; a malformed byte has to yield U+FFFD instead of ending the text early.
    while (NextCodePoint(GetParam().bytes, pos, cp))
        out += cp;
    EXPECT_EQ(out, GetParam().expected);
}

// Malformed input costs one U+FFFD per byte, not one per broken sequence: the three bytes of the
// encoded surrogate give three, and the two left of a cut three-byte character give two. Decoding
// resumes at the next byte, so the z after the stray continuation survives.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8,
    ::testing::Values(Utf8Case{"Ascii", "Go!", U"Go!"},
                      Utf8Case{"TwoThreeFourBytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xB2",
                               U"\u00E9\u4E2D\U0001F3B2"},
                      Utf8Case{"ChineseBothScripts", "\xE9\xA3\x9B\xE9\xA3\x9E", U"\u98DB\u98DE"},
                      Utf8Case{"StrayContinuation", "a\x80z", U"a\uFFFDz"},
                      Utf8Case{"Overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"CutShort", "ab\xE4\xB8", U"ab\uFFFD\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontSearch, ASettingWinsThenTheFirstKnownPathThatExists) {
    // The second entry exists but is no font: the search looks for a path that exists and does not
    // judge its content.
    const std::string_view known[] = {"/nonexistent/a.ttf", SKYRACE_SOURCE_DIR "/CMakeLists.txt"};
    EXPECT_EQ(sdl::FindFontFile("/my/font.ttf", known), "/my/font.ttf");
    EXPECT_EQ(sdl::FindFontFile("", known), SKYRACE_SOURCE_DIR "/CMakeLists.txt");
    const std::string_view none[] = {"/nonexistent/a.ttf"};
    EXPECT_EQ(sdl::FindFontFile("", none), "");
    EXPECT_EQ(sdl::SdlFont::Open("/nonexistent/font.ttf"), nullptr);
}

TEST(SoundClips, EveryEffectIsAudibleDistinctAndUnclipped) {
    std::vector<AudioClip> clips;
    for (int i = 0; i < presentation::kSoundClips; ++i) {
        clips.push_back(presentation::MakeSoundClip(static_cast<presentation::SoundClip>(i)));
        const AudioClip& c = clips.back();
        EXPECT_GT(c.seconds(), 0.05);
        EXPECT_LT(c.seconds(), 1.5);
        double energy = 0.0;
        int peak = 0;
        for (std::int16_t s : c.samples) {
            // The sum is kept in double because int would overflow within four samples at the
            // permitted peak: 26500 squared is about 702 million.
            energy += static_cast<double>(s) * s;
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        // The root mean square measures loudness over the whole clip, so one loud spike in near
        // silence does not pass as audible.
        EXPECT_GT(std::sqrt(energy / c.samples.size()), 1500.0) << "clip " << i;
        EXPECT_LE(peak, 26500) << "clip " << i;
    }
    for (std::size_t a = 0; a < clips.size(); ++a) {
        for (std::size_t b = a + 1; b < clips.size(); ++b)
            EXPECT_NE(clips[a].samples, clips[b].samples);
    }
}

TEST(Audio, BothBindingsKeepChannelsAndMasterVolume) {
    SilentAudio silent;
    sdl::SdlAudio mixer;  // no sound card here: the dummy driver, or silence
    // Both bindings go through the same calls, so whatever is asserted in this loop must hold with
    // or without a working sound device.
    for (Audio* audio : {static_cast<Audio*>(&silent), static_cast<Audio*>(&mixer)}) {
        const auto handles = presentation::InstallSoundClips(*audio);
        EXPECT_EQ(handles[0], 0);
        // An empty clip gets no handle, and -1 reports that.
        EXPECT_EQ(audio->AddClip(AudioClip{}), -1);
        audio->SetMasterVolume(1.7f);
        EXPECT_EQ(audio->masterVolume(), 1.0f);
        audio->SetMasterVolume(0.25f);
        EXPECT_EQ(audio->masterVolume(), 0.25f);
        audio->Play(3, handles[2]);
        audio->Play(99, handles[2]);  // unknown channel or clip: ignored
        audio->Play(4, 1234);
        EXPECT_FALSE(audio->IsPlaying(4));
        audio->Stop(3);
        // Channel 3 is checked only after Stop, when either binding has to report it idle.
        EXPECT_FALSE(audio->IsPlaying(3));
    }
    silent.Play(5, 1);
    EXPECT_TRUE(silent.IsPlaying(5));
    // Silent playback ends by the time passed to Advance. Five seconds outlasts any installed
    // clip, as those stay under 1.5, and the last clip's handle remains readable afterwards.
    silent.Advance(5.0);
    EXPECT_FALSE(silent.IsPlaying(5));
    EXPECT_EQ(silent.lastClip(5), 1);
}

}  // namespace
}  // namespace skyrace::platform
