// The match HUD as it is used in the window: a real match on virtual time calls it through the
// HUD port, and its buttons are pressed by a scripted finger through the widgets' pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "presentation/art_ids.hpp"
#include "presentation/board_art.hpp"
#include "tests/presentation/hud_fixture.hpp"

namespace skyrace::presentation {
namespace {

using core::PlayerType;
using testing::HudMatch;

constexpr std::array<PlayerType, 4> kComputers{PlayerType::AI, PlayerType::AI, PlayerType::AI,
                                               PlayerType::AI};
constexpr std::array<PlayerType, 4> kRedPerson{PlayerType::Human, PlayerType::AI, PlayerType::AI,
                                               PlayerType::AI};

float TagX(const HudMatch& m, int colour) {
    return m.hud->playerlabel()[colour]->node().localPosition().x;
}

TEST(MatchHud, ShowsTheOrderTurnsMessagesAndPlacesOfAWholeMatchThenLeavesForTheMainMenu) {
    // Play order by the first rolls: Blue 6, Green 5, Red 4, Yellow 3.
    HudMatch m(kComputers, {4, 5, 6, 3});
    // A local match shows the banner and preloads a full-screen advertisement as it starts.
    EXPECT_EQ(m.binding.record.Count("ShowBannerAd 0"), 1);
    EXPECT_EQ(m.binding.record.Count("LoadFullScreenAd 0"), 1);
    m.match->Start();
    ASSERT_EQ(m.hud->numberOfPlayer(), 4);
    EXPECT_EQ(m.hud->sequenceOrder().localPosition(), glm::vec3(-210.0f, 165.0f, 0.0f));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(TagX(m, c), 35.0f * static_cast<float>(c + 1) + 5.0f);

    // The message line shows the localised text of the turn engine's keys.
    const platform::UILabel& line = m.hud->mDisplayMessage().mLabel;
    ASSERT_TRUE(m.RunUntil([&] { return line.text == m.localisation.Text("Ready"); }, 5.0));
    EXPECT_EQ(line.text, "Get ready");

    // The tags are dealt back in play order, leftmost first.
    ASSERT_TRUE(m.RunUntil([&] { return line.text == m.localisation.Text("Blue Turn"); }, 60.0));
    EXPECT_EQ(TagX(m, 2), 75.0f);
    EXPECT_EQ(TagX(m, 1), 110.0f);
    EXPECT_EQ(TagX(m, 0), 145.0f);
    EXPECT_EQ(TagX(m, 3), 180.0f);
    EXPECT_EQ(m.hud->icon().selectedNumber, 2);

    // As the match plays, each colour's turn message shows with its colour on the icon.
    int turnsSeen = 0;
    std::string last;
    for (int frames = 0; frames < 200'000 && !m.match->control.isGameCompleted(); ++frames) {
        m.Frame();
        if (line.text == last) continue;
        last = line.text;
        for (int c = 0; c < 4; ++c) {
            if (line.text != m.localisation.Text(std::string(core::kColorLabel[c]) + " Turn"))
                continue;
            ++turnsSeen;
            EXPECT_EQ(m.hud->icon().selectedNumber, c) << line.text;
        }
    }
    ASSERT_TRUE(m.RunUntil([&] { return m.Saw("panel gameOverMenu up"); }));
    EXPECT_GT(turnsSeen, 0);

    // Three colours finished: their tags carry their places, the last one "L" or nothing.
    const std::array<int, 4> order = m.match->control.winState();
    const char* places[] = {"W", "2", "3"};
    for (int k = 0; k < 3; ++k) {
        ASSERT_GE(order[k], 0);
        EXPECT_EQ(m.hud->playerlabel()[order[k]]->label.text, places[k]) << "place " << k + 1;
    }
    auto& winner = dynamic_cast<platform::UIImage&>(m.Widget("Winner"));
    EXPECT_EQ(glm::vec3(winner.colour), SchemeColour(0, order[0]));
    EXPECT_FALSE(m.hud->isTouchEnable());

    // The back key does nothing over the game-over panel; its button leaves for the main menu.
    m.hud->BackKey();
    m.RunFor(0.5);
    EXPECT_FALSE(m.hud->optionMenu().showing());
    EXPECT_EQ(m.binding.record.Count("LoadFullScreenAd 0"), 2) << "again at the game's end";
    EXPECT_EQ(m.binding.record.Count("RemoveBannerAd 0"), 0);
    m.Tap("Okay");
    EXPECT_EQ(m.scenes, std::vector<std::string>{"MainMenu"});
    EXPECT_EQ(m.binding.record.Count("RemoveBannerAd 0"), 1) << "the banner goes with the match";
}

TEST(MatchHud, TheOptionMenuBlocksBoardTouchButNotTheMatch) {
    HudMatch m(kComputers);
    m.match->Start();
    m.RunFor(3.0);
    m.Tap("Pause");
    EXPECT_FALSE(m.match->centre.isTouchEnable);
    ASSERT_TRUE(m.RunUntil([&] { return m.Saw("panel optionMenu up"); }, 1.0));

    // The turn engine, the computer players and the dice go on: turns pass.
    std::set<int> onTurn;
    for (int frame = 0; frame < 30 * 30; ++frame) {
        m.Frame();
        onTurn.insert(m.match->control.currentPlayer());
    }
    EXPECT_GE(onTurn.size(), 2u);
    EXPECT_FALSE(m.match->centre.isTouchEnable);

    // The shade takes presses meant for the pause button below it.
    m.Tap("Pause");
    EXPECT_TRUE(m.hud->optionMenu().up());

    // Resume: board touch comes back a moment after the release, so the release stays off it.
    const glm::vec2 resume = m.Widget("Resume").rect().centre();
    m.input.FingerDown(1, resume, m.clock.now());
    m.pointer.Update(m.uiRoot, m.input);
    m.Frame();
    m.input.FingerUp(1, resume, m.clock.now());
    EXPECT_TRUE(m.pointer.Update(m.uiRoot, m.input));
    EXPECT_FALSE(m.match->centre.isTouchEnable);
    m.Frame();
    EXPECT_TRUE(m.match->centre.isTouchEnable);
    ASSERT_TRUE(m.RunUntil([&] { return m.Saw("panel optionMenu down"); }, 1.0));
}

/// What the back key does with each panel showing.
struct BackKeyCase {
    const char* name;
    const char* open;  // buttons pressed first
    bool optionMenuAfter;
    bool quitMenuAfter;
};

class BackKey : public ::testing::TestWithParam<BackKeyCase> {};

TEST_P(BackKey, OpensOrResumesTheOptionMenuOnly) {
    HudMatch m(kComputers);
    std::string buttons = GetParam().open;
    for (std::size_t at = 0; at < buttons.size();) {
        const std::size_t end = std::min(buttons.find(' ', at), buttons.size());
        m.Tap(buttons.substr(at, end - at));
        m.RunFor(0.5);
        at = end + 1;
    }
    m.hud->BackKey();
    m.RunFor(0.5);
    EXPECT_EQ(m.hud->optionMenu().up(), GetParam().optionMenuAfter);
    EXPECT_EQ(m.hud->quitMenu().up(), GetParam().quitMenuAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, BackKey,
    ::testing::Values(BackKeyCase{"NoPanelOpensTheOptionMenu", "", true, false},
                      BackKeyCase{"OptionMenuResumes", "Pause", false, false},
                      BackKeyCase{"QuitMenuStays", "Pause Quit", false, true},
                      BackKeyCase{"CancelledQuitResumes", "Pause Quit Cancel", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchHud, TheVolumePlaysAtOnceButIsStoredOnlyByResume) {
    HudMatch m(kComputers);
    EXPECT_EQ(m.hud->soundVolume(), 1.0f);  // nothing stored: full volume
    EXPECT_EQ(m.audio.masterVolume(), 1.0f);

    m.Tap("Pause");
    ASSERT_TRUE(m.RunUntil([&] { return m.hud->optionMenu().up(); }, 1.0));
    m.SlideTo("soundBar", 0.25f);
    EXPECT_NEAR(m.audio.masterVolume(), 0.25f, 1e-3f);
    EXPECT_FALSE(m.prefs.HasKey("SoundVolume"));
    m.Tap("Resume");
    const float stored = m.prefs.GetFloat("SoundVolume");
    EXPECT_NEAR(stored, 0.75f, 1e-3f);
    EXPECT_GE(m.prefs.flushCount(), 1);
    char line[64];
    std::snprintf(line, sizeof line, "pref SoundVolume %g", static_cast<double>(stored));
    EXPECT_TRUE(m.Saw(line)) << line;

    // Moved again and left through the quit menu: played, never stored.
    m.RunFor(0.5);
    m.Tap("Pause");
    ASSERT_TRUE(m.RunUntil([&] { return m.hud->optionMenu().up(); }, 1.0));
    EXPECT_NEAR(m.hud->soundBar().value(), 0.25f, 1e-3f);
    m.SlideTo("soundBar", 0.5f);
    m.Tap("Quit");
    ASSERT_TRUE(m.RunUntil([&] { return m.hud->quitMenu().up(); }, 1.0));
    m.Tap("Exit");
    EXPECT_EQ(m.scenes, std::vector<std::string>{"MainMenu"});
    EXPECT_NEAR(m.prefs.GetFloat("SoundVolume"), 0.75f, 1e-3f);
    EXPECT_EQ(std::count_if(m.events.begin(), m.events.end(),
                            [](const std::string& e) { return e.rfind("pref ", 0) == 0; }),
              1);
}

struct StoredVolume {
    const char* name;
    std::optional<float> stored;
    float volume;
};

class StoredVolumes : public ::testing::TestWithParam<StoredVolume> {};

TEST_P(StoredVolumes, ReadAsOneMinusTheValueOrFullVolume) {
    platform::MemoryPreferences prefs;
    if (GetParam().stored) prefs.SetFloat("SoundVolume", *GetParam().stored);
    EXPECT_FLOAT_EQ(ReadSoundVolume(prefs), GetParam().volume);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredVolumes,
    ::testing::Values(StoredVolume{"Absent", std::nullopt, 1.0f},
                      StoredVolume{"Quarter", 0.75f, 0.25f}, StoredVolume{"Silent", 1.0f, 0.0f},
                      StoredVolume{"AboveOne", 1.5f, 1.0f}, StoredVolume{"Negative", -0.2f, 1.0f},
                      StoredVolume{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchHud, TheMessageGrowsInAndTheTurnIconUnfoldsThenFlips) {
    HudMatch m(kComputers);
    platform::Node& message = *testing::FindNamed(m.uiRoot, "GameMessage");
    m.hud->ShowMessage("Select");
    EXPECT_EQ(m.hud->mDisplayMessage().mLabel.text, "Choose a piece");
    for (int i = 1; i <= 8; ++i) {
        EXPECT_FLOAT_EQ(message.localScale().x, static_cast<float>(i) / 8.0f) << "frame " << i;
        m.Frame();
    }
    EXPECT_EQ(message.localScale(), glm::vec3(1.0f));
    m.hud->ClearMessage();
    EXPECT_FALSE(message.activeSelf());

    PlayerIcon& icon = m.hud->icon();
    auto angle = [&] {
        return glm::degrees(
            2.0f * std::acos(std::min(1.0f, std::abs(icon.image.node().localRotation().w))));
    };
    m.hud->SelectPlayer(1);  // the first: unfolds from 162 degrees in 10 frames
    EXPECT_NEAR(angle(), 162.0f, 0.01f);
    EXPECT_EQ(glm::vec3(icon.image.colour), SchemeColour(0, 1));
    for (int i = 0; i < 9; ++i)
        m.Frame();
    EXPECT_NEAR(angle(), 0.0f, 0.01f);

    m.hud->BonusTrunCountLabel(1, 2);
    EXPECT_EQ(icon.bonusLabel.text, "x2");
    m.hud->SelectPlayer(1);  // the same colour: nothing changes
    EXPECT_EQ(icon.bonusLabel.text, "x2");
    m.hud->SelectPlayer(3);  // a new one flips: the colour changes while it shows its back
    EXPECT_EQ(icon.bonusLabel.text, "");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(glm::vec3(icon.image.colour), SchemeColour(0, 1)) << "frame " << i;
        m.Frame();
    }
    EXPECT_EQ(glm::vec3(icon.image.colour), SchemeColour(0, 3));
    for (int i = 0; i < 9; ++i)
        m.Frame();
    EXPECT_EQ(icon.image.node().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(icon.selectedNumber, 3);
}

TEST(MatchHud, PlacesGoOnlyToColoursWithATag) {
    HudMatch m(kComputers);
    m.hud->CreatePlayer({true, false, true, false}, -1);
    EXPECT_EQ(m.hud->sequenceOrder().localPosition().x, -140.0f);
    EXPECT_EQ(TagX(m, 0), 40.0f);
    EXPECT_EQ(TagX(m, 2), 75.0f);
    for (int colour : {-1, 4, 1, 3})
        m.hud->PlayerWinState(colour, 1);  // ignored
    const char* expected[] = {"", "W", "2", "3", "L"};
    for (int rank = 1; rank <= 4; ++rank) {
        m.hud->PlayerWinState(2, rank);
        EXPECT_EQ(m.hud->playerlabel()[2]->label.text, expected[rank]);
    }
    // Ordering deals them back to 75 and 110.
    m.scheduler.Start(m.hud->UpdatePlayerSequenceOrder({2, 0}), m.uiRoot);
    m.RunFor(3.0);
    EXPECT_NEAR(TagX(m, 2), 75.0f, 1e-3f);
    EXPECT_NEAR(TagX(m, 0), 110.0f, 1e-3f);
}

TEST(MatchHud, TagsCarryTheirColoursMarkAsThePiecesDoUnlessSwitchedOff) {
    HudMatch m(kComputers);
    m.hud->CreatePlayer({true, true, true, true}, -1);
    for (int c = 0; c < 4; ++c) {
        const platform::UIImage* mark = m.hud->playerlabel()[c]->mark;
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->texture, art::kTextureColourMarkFirst + c);
        EXPECT_TRUE(mark->node().ActiveInHierarchy());
        // A deep shade of the tag's own colour: darker, so it reads on the tag.
        EXPECT_LT(glm::length(glm::vec3(mark->colour)),
                  0.5f * glm::length(glm::vec3(m.hud->playerlabel()[c]->userImage.colour)));
    }
    m.hud->colourMarks = false;
    m.Frame();
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(m.hud->playerlabel()[c]->mark->node().activeSelf());
}

/// Screens of every shape: the HUD's buttons, tags and message stay on the screen and readable.
struct Screen {
    const char* name;
    glm::ivec2 size;
};

class Layouts : public ::testing::TestWithParam<Screen> {};

TEST_P(Layouts, KeepEveryPartOnScreenAndReadable) {
    HudMatch m(kComputers);
    m.screen = GetParam().size;
    m.safeArea = {{0.0f, 0.0f}, glm::vec2(m.screen)};
    m.hud->CreatePlayer({true, true, true, true}, 0);
    m.hud->ShowMessage("MoveHowMany");
    m.Frame();  // the layout of the new shape
    m.Frame();
    m.Tap("Pause");
    m.RunFor(1.0);
    const platform::ScreenRect screen{{0.0f, 0.0f}, glm::vec2(m.screen)};
    const float shortSide = static_cast<float>(std::min(m.screen.x, m.screen.y));
    auto inside = [&](const platform::ScreenRect& r) {
        return r.min.x >= screen.min.x - 0.5f && r.min.y >= screen.min.y - 0.5f &&
               r.max.x <= screen.max.x + 0.5f && r.max.y <= screen.max.y + 0.5f;
    };
    for (const char* name : {"Pause", "Home", "Resume", "Quit", "soundBar", "icon", "GameMessage",
                             "Player-0", "Player-3"}) {
        const platform::ScreenRect& r = m.Widget(name).rect();
        EXPECT_TRUE(inside(r)) << name << " at " << r.min.x << "," << r.min.y << " - " << r.max.x
                               << "," << r.max.y;
        // Fingers and eyes: every part is at least 4% of the screen's shorter side.
        EXPECT_GE(std::min(r.size().x, r.size().y), 0.04f * shortSide) << name;
    }
    const auto& text = dynamic_cast<platform::UILabel&>(m.Widget("Text"));
    EXPECT_GE(text.fontSize * text.scale(), 0.04f * shortSide);
    // The bottom bar's buttons do not overlap.
    EXPECT_LT(m.Widget("Pause").rect().max.x, m.Widget("Home").rect().min.x);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Layouts,
                         ::testing::Values(Screen{"Hd", {1280, 720}}, Screen{"Uhd", {3840, 2160}},
                                           Screen{"Ultrawide", {2560, 1080}},
                                           Screen{"FourByThree", {1024, 768}},
                                           Screen{"Portrait", {720, 1280}},
                                           Screen{"SmallPortrait", {360, 640}},
                                           Screen{"Square", {800, 800}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatchHud, TheBottomBarClearsAReservedBottomStrip) {
    HudMatch m(kComputers);
    m.Frame();
    const float free = m.Widget("Pause").rect().min.y;
    m.safeArea = {{0.0f, 40.0f}, {1280.0f, 720.0f}};
    m.Frame();
    m.Frame();
    EXPECT_GT(m.Widget("Pause").rect().min.y, free + 40.0f);
    EXPECT_GT(m.hud->bottomRange(), 110.0f);
}

}  // namespace
}  // namespace skyrace::presentation
