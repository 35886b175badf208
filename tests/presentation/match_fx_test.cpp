// Lighting, effects and sound of a match as the window uses them: a real match whose lighting,
// effects and sound ports are the presentation's, on one virtual-time frame loop. Each port
// call shows its lights, nodes and sounds, and everything it starts ends on virtual time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/chess_info.hpp"
#include "core/match.hpp"
#include "core/player_control.hpp"
#include "core/render_ids.hpp"
#include "platform/audio.hpp"
#include "platform/frame_loop.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"
#include "presentation/art_ids.hpp"
#include "presentation/colour_marks.hpp"
#include "presentation/dark_mode_controller.hpp"
#include "presentation/match_effects.hpp"
#include "presentation/scene_lights.hpp"
#include "presentation/sound_clips.hpp"
#include "presentation/sound_manager.hpp"

namespace skyrace::presentation {
namespace {

// Indices into control.player. The fourth colour, 3, has no name here; only the loop over all four
// colours in the marks test reaches it.
constexpr int kRed = 0, kGreen = 1, kBlue = 2;

/// A match with the presentation's lighting, effects and sound, in `theme`.
struct FxMatch {
    // The ports must point at this fixture's members before the match is built from them. The
    // other ports keep what Ports::Null() gave. The lights need the finished match's board, and
    // the lighting and effects are attached last because they take the match itself.
    explicit FxMatch(int theme) {
        config.rule() = core::RuleParameter::SetA();
        core::Ports ports = core::Ports::Null();
        ports.sound = &sound;
        ports.lighting = &dark;
        ports.effects = &effects;
        match = std::make_unique<core::Match>(scheduler, tweens, root, config, ports, dice);
        match->control.CreatePlayer();
        lights.Apply(theme, environment, match->board.board);
        dark.Attach(*match);
        effects.Attach(*match);
    }
    // Ends the match while the ports it was given still exist. As the last declared member it
    // would go first anyway, so keep it last or keep this reset.
    ~FxMatch() { match.reset(); }

    [[nodiscard]] core::PlayerControl& P(int c) const { return *match->control.player[c]; }
    void Place(int c, std::initializer_list<int> pieces, int cell) const {
        // Control.Place answers with an empty string when the piece was put down; other text fails
        // the test and appears in its message.
        for (int k : pieces)
            EXPECT_EQ(match->control.Place(c, k, cell), "");
    }
    /// Puts `c` on turn with `roll`, touches its stack on `cell` and confirms the move.
    void Move(int c, int cell, int roll) const {
        // A failed ASSERT returns from this helper only, so the calling test goes on with a move
        // that was never made.
        ASSERT_TRUE(match->control.SetUpTurn(c, roll));
        P(c).TouchedChess(cell, false);
        match->control.ConfirmMovement();
    }
    // Indexes without a bounds check, so call it only under a dark theme: in theme 0 the list of
    // cell lights is empty.
    [[nodiscard]] bool CellLit(int cell) const {
        return lights.boardLight()[static_cast<std::size_t>(cell)]->enabled;
    }
    // Stops when nothing is left to run, so anything that loops for ever would keep it from
    // returning. It does not advance the audio itself, as RunFor does.
    void RunOut() { loop.RunUntilIdle(); }
    /// Runs frames for `seconds` of virtual time.
    void RunFor(double seconds) {
        // The end is fixed before the first frame and whole frames are run, so the clock may pass
        // it by part of a frame. Many short calls can therefore cover more time than one long
        // call.
        const platform::Micros end = clock.now() + platform::ToMicros(seconds);
        while (clock.now() < end) {
            loop.Frame();
            // The silent audio has no clock of its own here, so sounds end only if it is told how
            // much time went by. The frame's length is in microseconds; 50,000 becomes 0.05 s.
            audio.Advance(static_cast<double>(clock.deltaTime()) / 1e6);
        }
    }

    // Declaration order matters from here on: each member is built from references to earlier
    // ones, such as the loop from clock, scheduler, tweens and root, or the dark mode controller
    // from the lights. Moving one up would hand out a reference to something not yet constructed.
    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    platform::Node root{"NormalGame"};
    platform::FrameLoop loop{clock, scheduler, tweens, root};
    platform::Environment environment;
    platform::SilentAudio audio;
    platform::MemoryPreferences preferences;
    // A fixed seed gives the dice the same sequence in each run, so a failure can be repeated.
    platform::SeededRandom random{7};
    core::RollDice dice{random};
    core::GameRule config;
    platform::Node& cameraNode = root.AddChild("Main Camera");
    SceneLights lights{root, cameraNode};
    DarkModeController dark{lights, scheduler};
    SoundManager sound{audio, preferences};
    MatchEffects effects{root, scheduler, environment, &sound};
    std::unique_ptr<core::Match> match;
};

// ---- Sound

struct SoundCase {
    const char* name;
    // A pointer to a member function, which lets one test body call a different play method for
    // each row.
    void (SoundManager::*play)();
    int channel;
    int clip;  // index into clips; -1: one of the step sounds
};

class SoundEvents : public ::testing::TestWithParam<SoundCase> {};

// Each row gets a new match, so no earlier sound can be mistaken for the one under test. After the
// call the row's channel must be playing and the other silent.
TEST_P(SoundEvents, PlayTheirClipOnTheirChannel) {
    const SoundCase& c = GetParam();
    FxMatch m(0);
    (m.sound.*c.play)();
    const int played = m.audio.lastClip(c.channel);
    if (c.clip >= 0) {
        EXPECT_EQ(played, m.sound.clips[static_cast<std::size_t>(c.clip)]);
    } else {
        EXPECT_NE(std::find(m.sound.moveSound.begin(), m.sound.moveSound.end(), played),
                  m.sound.moveSound.end());
    }
    EXPECT_TRUE(m.audio.IsPlaying(c.channel));
    // The table uses channels 0 and 1 only, so 1 - channel names the other one: 1 - 0 = 1 and 1 -
    // 1 = 0.
    EXPECT_FALSE(m.audio.IsPlaying(1 - c.channel));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundEvents,
    ::testing::Values(SoundCase{"Move", &SoundManager::PlayMoveSound, 0, -1},
                      SoundCase{"Jump", &SoundManager::PlayJumpSound, 1, 0},
                      SoundCase{"Fly", &SoundManager::PlayFlySound, 0, 1},
                      SoundCase{"Completed", &SoundManager::PlayCompletedSound, 1, 2},
                      SoundCase{"Select", &SoundManager::PlaySelectSound, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundManager, ChannelsOverlapAndCutAndStepsAreChosenAtRandom) {
    FxMatch m(0);
    EXPECT_EQ(SoundManager::Sound(), &m.sound);
    EXPECT_EQ(m.sound.moveSound.size(), static_cast<std::size_t>(kStepVariants));
    m.sound.PlayMoveSound();
    m.sound.PlayJumpSound();  // a jump right after a step: both sound
    EXPECT_TRUE(m.audio.IsPlaying(0));
    EXPECT_TRUE(m.audio.IsPlaying(1));
    // Steps play every step sound over a walk; with a single entry every step plays it.
    std::set<int> steps;
    // The set keeps distinct clips, so its size reaches that of moveSound only if every entry was
    // played at least once and no two entries share a clip. Forty draws make a missing variant
    // unlikely; more variants would need more draws.
    for (int i = 0; i < 40; ++i) {
        m.sound.PlayMoveSound();
        steps.insert(m.audio.lastClip(0));
    }
    EXPECT_EQ(steps.size(), m.sound.moveSound.size());
    // Replaces the list while the manager is in use, which shows that the choice reads the current
    // list and its current size. The clip borrowed is the one PlayCompletedSound uses.
    m.sound.moveSound = {m.sound.clips[2]};
    for (int i = 0; i < 5; ++i) {
        m.sound.PlayMoveSound();
        EXPECT_EQ(m.audio.lastClip(0), m.sound.clips[2]);
    }
}

TEST(SoundManager, AMatchSoundsItsStepsSelectionJumpAndFly) {
    FxMatch m(0);
    m.Place(kRed, {0}, 46);
    m.Move(kRed, 46, 2);  // steps to 48, flies to 8 and jumps to 12
    std::set<int> heard;
    // Waits for the piece to start moving, for at most 200 slices. Running out of slices is not a
    // failure here; the expectations on the clips below would report it.
    for (int i = 0; i < 200 && !m.match->control.player[kRed]->isMoving; ++i)
        m.RunFor(1.0 / 30);
    // 300 slices of 1/30 s cover at least 10 s. The channels are read once per slice, so if two
    // clips start on one channel within a slice, only the later one is recorded.
    for (int i = 0; i < 300; ++i) {
        m.RunFor(1.0 / 30);
        heard.insert(m.audio.lastClip(0));
        heard.insert(m.audio.lastClip(1));
    }
    EXPECT_TRUE(heard.contains(m.sound.clips[0])) << "jump";
    EXPECT_TRUE(heard.contains(m.sound.clips[1])) << "fly";
    EXPECT_TRUE(heard.contains(m.sound.clips[3])) << "select";
}

struct VolumeCase {
    const char* name;
    float stored;  // NaN: nothing stored
    float volume;
};

class StoredVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(StoredVolume, SetsTheMasterVolumeAtStart) {
    const VolumeCase& c = GetParam();
    platform::SilentAudio audio;
    platform::MemoryPreferences prefs;
    // The row's name decides whether anything is stored, not its value: "Absent" carries 0.0 but
    // writes nothing, while "NotANumber" really stores a NaN. Renaming the first row would turn it
    // into a second "Full".
    if (c.name != std::string("Absent")) prefs.SetFloat("SoundVolume", c.stored);
    // The constructor is what reads the preference and sets the master volume, so the value has to
    // be stored before this line. That is why the test does without FxMatch, which builds its
    // manager at once.
    const SoundManager sound(audio, prefs);
    EXPECT_FLOAT_EQ(audio.masterVolume(), c.volume);
    EXPECT_FLOAT_EQ(StoredSoundVolume(prefs), c.volume);
}

// The preference holds how much volume is taken away: 0.75 gives 1 - 0.75 = 0.25. Values outside 0
// to 1 are not clamped to the nearest end but count as full volume, so 1.5 gives 1 and not 0. NaN
// does the same.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredVolume,
    ::testing::Values(VolumeCase{"Absent", 0.0f, 1.0f}, VolumeCase{"Quarter", 0.75f, 0.25f},
                      VolumeCase{"Silent", 1.0f, 0.0f}, VolumeCase{"Full", 0.0f, 1.0f},
                      VolumeCase{"AboveOne", 1.5f, 1.0f}, VolumeCase{"Negative", -0.1f, 1.0f},
                      VolumeCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Lighting

TEST(DarkModeController, APickedStackIsLitByThePickerLightThatFollowsIt) {
    FxMatch m(2);
    m.Place(kRed, {0, 1}, 12);
    m.Place(kRed, {2}, 30);
    m.dark.UpdateLighting();
    EXPECT_TRUE(m.CellLit(12));
    EXPECT_TRUE(m.CellLit(30));
    EXPECT_FALSE(m.CellLit(13));
    // Dereferencing is possible because theme 2 has made the picker light; under theme 0 the
    // pointer is null.
    platform::Light& picker = *m.lights.pickerLight();
    ASSERT_TRUE(m.match->control.SetUpTurn(kRed, 3));
    m.P(kRed).TouchedChess(12, false);
    // Touching a second stack moves the pick there: cell 12 gets its light back, and cell 30 goes
    // dark because its stack is now lit by the picker light.
    m.P(kRed).TouchedChess(30, false);
    EXPECT_TRUE(m.CellLit(12));
    EXPECT_FALSE(m.CellLit(30));
    EXPECT_TRUE(picker.enabled);
    EXPECT_EQ(m.dark.pickupNumber(), 30);
    // Only x and z follow the picker. The height stays at 2.0 whatever the stack's own height is.
    const glm::vec3 over = m.match->picker.WorldPosition();
    EXPECT_NEAR(picker.node().WorldPosition().x, over.x, 1e-4f);
    EXPECT_NEAR(picker.node().WorldPosition().z, over.z, 1e-4f);
    EXPECT_FLOAT_EQ(picker.node().WorldPosition().y, 2.0f);
    // The stack walks: the light goes with it, at its own height, and the cells follow.
    m.match->control.ConfirmMovement();
    // Short enough to catch the stack in mid-walk; the position is read afresh, since the earlier
    // one belongs to the stack at rest.
    m.RunFor(0.4);
    const glm::vec3 walking = m.match->picker.WorldPosition();
    EXPECT_NEAR(picker.node().WorldPosition().x, walking.x, 1e-4f);
    EXPECT_NEAR(picker.node().WorldPosition().z, walking.z, 1e-4f);
    EXPECT_FLOAT_EQ(picker.node().WorldPosition().y, 2.0f);
    m.RunOut();
    // The move put the pick back: exactly the cells with pieces are lit, the picker light off.
    EXPECT_FALSE(picker.enabled);
    EXPECT_FALSE(m.dark.isPickup());
    for (int cell = 0; cell < 80; ++cell)
        EXPECT_EQ(m.CellLit(cell), m.match->board.board.roads[cell].numberOfChess() > 0) << cell;
    // 30 plus the roll of 3 is 33. The loop above compares lights with pieces and would also pass
    // if the stack had never moved; this line rules that out.
    EXPECT_TRUE(m.CellLit(33));
}

// Calls all three lighting entry points under a light theme. They must return without recording a
// pick, and must cope with having no cell lights and no picker light.
TEST(DarkModeController, LightThemesChangeNothing) {
    FxMatch m(0);
    m.Place(kRed, {0}, 12);
    m.dark.UpdateLighting();
    m.dark.Pickup(12);
    m.dark.Lighting(12, true);
    EXPECT_FALSE(m.dark.isPickup());
    EXPECT_TRUE(m.lights.boardLight().empty());
    EXPECT_EQ(m.lights.pickerLight(), nullptr);
}

TEST(DarkModeController, SwitchingDarkThemesKeepsTheLightsAndChangesTheirKind) {
    FxMatch m(2);
    const platform::Light* cell = m.lights.boardLight()[5];
    EXPECT_EQ(cell->type, platform::LightType::Point);
    EXPECT_FLOAT_EQ(cell->range, 3.0f);
    EXPECT_FLOAT_EQ(cell->intensity, 4.5f);
    m.lights.Apply(3, m.environment, m.match->board.board);
    // Comparing pointers shows that the same light object was changed in place, so pointers taken
    // before a theme switch stay good after it.
    EXPECT_EQ(m.lights.boardLight()[5], cell);
    EXPECT_EQ(cell->type, platform::LightType::Spot);
    EXPECT_FLOAT_EQ(cell->range, 5.0f);
    EXPECT_FLOAT_EQ(m.lights.pickerLight()->intensity, 3.3f);
    // Going back to a light theme switches the picker light off but keeps it, unlike a match that
    // starts in theme 0 and has none.
    m.lights.Apply(0, m.environment, m.match->board.board);
    EXPECT_FALSE(m.lights.pickerLight()->enabled);
}

// ---- Effects

TEST(LaserEffect, ABeamRunsItsTimeThenParks) {
    FxMatch m(0);
    LaserEffect& laser = m.effects.laser();
    EXPECT_EQ(LaserEffect::GetLaser(), &laser);
    EXPECT_EQ(laser.node().WorldPosition(), kParkedBeam);
    // The way is (3, 0, 4), so the beam must be 5 long.
    const glm::vec3 from{1.0f, 2.0f, 3.0f}, to{4.0f, 2.0f, 7.0f};
    m.effects.FireLaser(from, to, 0.2f);
    EXPECT_TRUE(laser.isRunning());
    EXPECT_GE(m.audio.lastClip(SoundManager::kLaserChannel), 0);
    EXPECT_TRUE(m.audio.IsPlaying(SoundManager::kLaserChannel));
    m.RunFor(0.1);
    // From the start, pointing at the target, as long as the way there.
    EXPECT_NEAR(glm::distance(laser.node().WorldPosition(), from), 0.0f, 1e-4f);
    // The beam's local z axis runs from 0 at its start to 1 at its tip. The matrix therefore has
    // to carry the turn towards the target as well as the length as scale for this point to land
    // on `to`.
    const glm::vec3 tip = laser.node().WorldMatrix() * glm::vec4(0, 0, 1, 1);
    EXPECT_NEAR(glm::distance(tip, to), 0.0f, 1e-3f);
    EXPECT_LT(laser.offsetY(), 0.0f);  // the picture streams
    // A second shot 0.1 s in retargets the beam, which lasts the new length from then on.
    const glm::vec3 other{-3.0f, 1.0f, -2.0f};
    // The first shot would end at 0.2 s. The check 0.15 s later falls at about 0.25 s and still
    // finds the beam running, because the new 0.2 s count from the second shot. It ends near 0.3
    // s, before the last check at about 0.4 s.
    m.effects.FireLaser(from, other, 0.2f);
    m.RunFor(0.15);
    EXPECT_TRUE(laser.isRunning());
    const glm::vec3 tip2 = laser.node().WorldMatrix() * glm::vec4(0, 0, 1, 1);
    EXPECT_NEAR(glm::distance(tip2, other), 0.0f, 1e-3f);
    m.RunFor(0.15);
    EXPECT_FALSE(laser.isRunning());
    EXPECT_EQ(laser.node().WorldPosition(), kParkedBeam);
    EXPECT_TRUE(m.loop.idle());
}

struct EffectLightCase {
    const char* name;
    int theme;
    bool lit;
};

class EffectLights : public ::testing::TestWithParam<EffectLightCase> {};

TEST_P(EffectLights, BallAndFireCarryALightOnlyInTheDark) {
    const EffectLightCase& c = GetParam();
    FxMatch m(c.theme);
    m.effects.CreateLightBall();
    ASSERT_NE(m.effects.lightBall(), nullptr);
    // This reference is used again after DestroyLightBall, when lightBall() is already null. The
    // test thus relies on the ball being switched off and not freed.
    LightBall& ball = *m.effects.lightBall();
    EXPECT_EQ(ball.node().WorldPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(ball.light().Shining(), c.lit);
    if (c.lit) {
        EXPECT_FLOAT_EQ(ball.light().range, 7.0f);
        EXPECT_FLOAT_EQ(ball.light().intensity, 1.0f);
    }
    m.effects.SpawnFire({2.0f, 0.65f, 2.0f});
    int shining = 0;
    // The walk also meets inactive nodes, so bursts that are not in use are skipped by name and
    // active flag. Position, range and intensity are the same in every theme; only whether the
    // light shines differs.
    platform::VisitTree(m.effects.node(), [&](platform::Node& n) {
        if (n.name() != "FireEffect" || !n.activeSelf()) return;
        platform::Light* l = n.Find("Light")->GetBehaviour<platform::Light>();
        EXPECT_EQ(l->node().localPosition(), glm::vec3(0.0f, 1.5f, 0.0f));
        EXPECT_FLOAT_EQ(l->range, 2.5f);
        EXPECT_FLOAT_EQ(l->intensity, 3.0f);
        shining += l->Shining() ? 1 : 0;
    });
    EXPECT_EQ(shining, c.lit ? 1 : 0);
    m.effects.DestroyLightBall();
    EXPECT_EQ(m.effects.lightBall(), nullptr);
    EXPECT_FALSE(ball.node().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Themes, EffectLights,
                         ::testing::Values(EffectLightCase{"Light", 0, false},
                                           EffectLightCase{"OtherLight", 1, false},
                                           EffectLightCase{"DarkPoint", 2, true},
                                           EffectLightCase{"DarkSpot", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

/// Nodes under the effects' node, active or not.
int EffectNodes(const FxMatch& m) {
    // Inactive nodes count too, so an unchanged number means that effects reused existing nodes,
    // not merely that they were hidden again.
    int n = 0;
    platform::VisitTree(m.effects.node(), [&](platform::Node&) { ++n; });
    return n;
}

// Red goes from 46 by 2 to 48 and flies to 8, passing over Blue's piece on 66. The two captured
// pieces end on 80 plus their colour: Blue on 82 and Green on 81.
TEST(MatchEffects, AFlyThatShootsTwoCellsShowsBeamsAndBurstsThatAllEnd) {
    FxMatch m(2);
    m.Place(kRed, {0}, 46);
    m.Place(kBlue, {0}, 66);  // in Blue's home column, crossed by the fly
    m.Place(kGreen, {2}, 8);  // on the flypath end
    // Taken before the move, so that a node added by any burst or beam would show in the
    // comparison at the end.
    const int nodes = EffectNodes(m);
    m.Move(kRed, 46, 2);
    LaserEffect& laser = m.effects.laser();
    // Both flags latch: one slice with the beam running, and one in which it starts at the picker,
    // are enough. Sampling is needed because nothing of this is left once the move is over.
    bool beamed = false, beamFollowed = false;
    int mostBursts = 0, litBursts = 0;
    for (int i = 0; i < 150; ++i) {
        m.RunFor(1.0 / 30);
        if (laser.isRunning()) {
            beamed = true;
            // The beam starts at the flying stack, wherever it has got to.
            beamFollowed = beamFollowed || glm::distance(laser.node().WorldPosition(),
                                                         m.match->picker.WorldPosition()) < 1e-3f;
        }
        mostBursts = std::max(mostBursts, m.effects.runningBursts());
        platform::VisitTree(m.effects.node(), [&](platform::Node& n) {
            // Adds one for each lit burst in each slice, so a burst that shines for ten slices
            // counts ten times. Only its being above zero has a meaning.
            if (n.name() == "FireEffect" && n.activeSelf() &&
                n.Find("Light")->GetBehaviour<platform::Light>()->Shining())
                ++litBursts;
        });
    }
    m.RunOut();
    EXPECT_TRUE(beamed);
    EXPECT_TRUE(beamFollowed);
    EXPECT_GE(mostBursts, 1);
    EXPECT_GT(litBursts, 0);
    EXPECT_EQ(m.P(kBlue).chess[0]->currentPosition(), 82);
    EXPECT_EQ(m.P(kGreen).chess[2]->currentPosition(), 81);
    // Everything ended: no burst runs, the beam is parked, nothing is left to run, and the
    // bursts came from the pool (no new nodes).
    EXPECT_EQ(m.effects.runningBursts(), 0);
    EXPECT_FALSE(laser.isRunning());
    EXPECT_EQ(laser.node().WorldPosition(), kParkedBeam);
    EXPECT_TRUE(m.loop.idle());
    EXPECT_EQ(EffectNodes(m), nodes);
}

TEST(MatchEffects, ACaptureByStepsLeavesSmokeWhereTheStackComesDown) {
    FxMatch m(0);
    m.Place(kRed, {0}, 33);
    m.Place(kGreen, {1}, 34);
    m.Move(kRed, 33, 1);
    bool smoke = false;
    // At least 2 s of play. The position is checked in every slice in which smoke is active, so
    // the smoke must also stay on cell 34 and not drift with the stack.
    for (int i = 0; i < 60; ++i) {
        m.RunFor(1.0 / 30);
        platform::VisitTree(m.effects.node(), [&](platform::Node& n) {
            if (n.name() == "SmokeEffect" && n.activeSelf()) {
                smoke = true;
                EXPECT_NEAR(glm::distance(n.WorldPosition(),
                                          m.match->board.board.roads[34].ChessPosition(0)),
                            0.0f, 1e-3f);
            }
        });
    }
    m.RunOut();
    EXPECT_TRUE(smoke);
    EXPECT_EQ(m.effects.runningBursts(), 0);
}

TEST(MatchEffects, ThePenaltysLightBallShootsEachPieceAndGoes) {
    FxMatch m(3);
    m.Place(kRed, {0}, 10);
    m.Place(kRed, {1}, 20);
    // The ball's beams: one per piece on the board, from the ball at (0, 1, 0).
    std::vector<glm::vec3> targets;
    // The watcher gets the fixture and the list as parameters, not captures: a coroutine keeps its
    // parameters in its own frame, while captures would die with the temporary lambda. It never
    // returns, so this test has to run for a fixed time and cannot use RunOut.
    m.scheduler.Start(
        [](FxMatch& fx, std::vector<glm::vec3>& seen) -> platform::Task {
            for (;;) {
                co_await platform::NextFrame();
                // A target is added only when it differs from the last one, so a beam that runs
                // for many frames is listed once. Two shots in a row at the same point would also
                // be listed once, which is why the pieces stand on different cells.
                if (fx.effects.laser().isRunning() &&
                    (seen.empty() || seen.back() != fx.effects.laser().target()))
                    seen.push_back(fx.effects.laser().target());
                if (fx.effects.lightBall() != nullptr && fx.effects.laser().isRunning()) {
                    EXPECT_NEAR(glm::distance(fx.effects.laser().node().WorldPosition(),
                                              glm::vec3(0, 1, 0)),
                                0.0f, 1e-4f);
                }
            }
        }(m, targets),
        m.effects.node());
    m.config.rule().triple6 = 1;
    // With two sixes already counted, the 6 decided next is the third and brings the penalty.
    ASSERT_TRUE(m.match->control.SetUpRoll(kRed, 2));  // two sixes so far
    const core::Outcome o = m.match->control.Decide(core::Order{core::Order::Roll, kRed, 6});
    ASSERT_TRUE(o.accepted());
    // Decide settles the outcome; this task plays its events, and the ball and beams come from it.
    m.scheduler.Start(m.P(kRed).KillAllChess(o.events), m.P(kRed).node());
    m.RunFor(4.0);
    EXPECT_EQ(targets.size(), 2u);
    EXPECT_EQ(m.effects.lightBall(), nullptr);
    EXPECT_EQ(m.effects.runningBursts(), 0);
    EXPECT_FALSE(m.effects.laser().isRunning());
}

// ---- Colour-blind marks

TEST(ColourMarks, OnUnlessStoredOffAndEveryPieceTakesItsColoursShape) {
    // The stored flag means "off", so a missing key and 0 both leave the marks on, and only the 1
    // turns them off here.
    platform::MemoryPreferences prefs;
    EXPECT_TRUE(ColourMarksOn(prefs));
    prefs.SetInt(kColourMarksOffKey, 1);
    EXPECT_FALSE(ColourMarksOn(prefs));
    prefs.SetInt(kColourMarksOffKey, 0);
    EXPECT_TRUE(ColourMarksOn(prefs));
    FxMatch m(0);
    // On comes first, so the second pass also proves that switching off gives pieces their plain
    // shape back.
    for (bool on : {true, false}) {
        ApplyColourMarks(*m.match, on);
        for (int c = 0; c < 4; ++c) {
            for (core::ChessInfo* piece : m.P(c).chess) {
                ASSERT_NE(piece, nullptr);
                EXPECT_EQ(piece->node().render.shape,
                          on ? art::MarkedChessShape(c) : core::render_ids::kShapeChess);
            }
        }
    }
}

}  // namespace
}  // namespace skyrace::presentation
