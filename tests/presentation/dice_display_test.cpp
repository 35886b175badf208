// The die of the match HUD on the virtual clock: it ends every roll on the face it was told,
// turned to the player, and rests on its dock at the resting scale; a person's roll waits for the
// Stop control and the turn engine reads the face the die shows; rolls nobody stops by hand never
// show the control; and a match with the die as its dice port plays to the end without drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/match.hpp"
#include "platform/frame_loop.hpp"
#include "platform/seeded_random.hpp"
#include "platform/widgets.hpp"
#include "presentation/board_art.hpp"
#include "presentation/dice_display.hpp"
#include "tests/support/frame_rig.hpp"

namespace skyrace::presentation {
namespace {

/// The rolls the turn engine reads, and the end of the match.
class RollLog final : public core::MatchLog, public core::HudPort {
  public:
    void Rolled(int color, int number) override { rolls.push_back({color, number}); }
    void LoadGameoverMenu(const std::array<int, 4>&) override { over = true; }
    std::vector<std::pair<int, int>> rolls;
    bool over = false;
};

/// A die on its own virtual clock, or in a match of the given players.
struct DiceFixture : test_support::FrameRig {
    DiceFixture() : FrameRig("Scene") { uiRoot.AddBehaviour<platform::UIRoot>(); }

    /// Builds a match with the die, the log and the HUD end as its ports, and starts it.
    void StartMatch(std::array<core::PlayerType, 4> players) {
        rule.player = players;
        rule.AILevel = {core::AILevelType::High, core::AILevelType::High, core::AILevelType::High,
                        core::AILevelType::High};
        core::Ports ports = core::Ports::Null();
        ports.dice = &dice;
        ports.log = &log;
        ports.hud = &log;
        match = std::make_unique<core::Match>(scheduler, tweens, root, rule, ports, rollDice);
        dice.Attach(*match);
        match->Start();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            loop.Frame();
    }
    /// The side of the die that faces its camera (looking along +z): 1..6.
    [[nodiscard]] int FaceShown() const {
        const glm::quat r = dice.die().WorldRotation();
        int best = 0;
        float bestDot = -2.0f;
        for (int face = 1; face <= 6; ++face) {
            const float d = glm::dot(r * DieFaceNormal(face), glm::vec3(0, 0, -1));
            if (d > bestDot) {
                bestDot = d;
                best = face;
            }
        }
        return bestDot > 0.999f ? best : 0;
    }

    DiceDisplay dice{scheduler, uiRoot};
    platform::SeededRandom random{7};
    core::RollDice rollDice{random};
    core::GameRule rule;
    RollLog log;
    std::unique_ptr<core::Match> match;
};

struct FaceCase {
    const char* name;
    int target;
    int face;  // the face the roll ends on
};

void PrintTo(const FaceCase& c, std::ostream* os) {
    *os << "target " << c.target;
}

class DiceFaces : public ::testing::TestWithParam<FaceCase> {};

TEST_P(DiceFaces, EndsOnTheTargetFaceTurnedToThePlayerAndDocks) {
    DiceFixture f;
    f.dice.SetScreenSize(1280, 720);
    f.dice.TargetNumber(GetParam().target);
    f.dice.Roll();
    f.Frames(10);
    EXPECT_TRUE(f.dice.rolling());
    EXPECT_TRUE(f.dice.visible());
    EXPECT_FLOAT_EQ(f.dice.die().localScale().x, DiceDisplay::rollingScale);
    f.dice.StopRoll();
    EXPECT_FALSE(f.dice.rolling());
    EXPECT_EQ(f.dice.number(), GetParam().face);
    f.Frames(1);
    EXPECT_EQ(f.FaceShown(), GetParam().face);
    // The face shows large in the middle for 0.45 s (13 frames at 30 per second), then the die
    // takes six frames to its dock and lands on it exactly on the seventh.
    f.Frames(13);
    EXPECT_EQ(f.dice.die().localPosition(), glm::vec3(0.0f));
    f.Frames(1 + DiceDisplay::timeStep);
    EXPECT_TRUE(f.dice.isDocked());
    EXPECT_EQ(f.dice.die().localPosition(), f.dice.dockPosition());
    EXPECT_EQ(f.dice.die().localScale(), glm::vec3(DiceDisplay::dockingScale));
    EXPECT_EQ(f.FaceShown(), GetParam().face);
    EXPECT_TRUE(f.dice.visible());
    EXPECT_TRUE(f.loop.idle());
}

INSTANTIATE_TEST_SUITE_P(Targets, DiceFaces,
                         ::testing::Values(FaceCase{"One", 1, 1}, FaceCase{"Two", 2, 2},
                                           FaceCase{"Three", 3, 3}, FaceCase{"Four", 4, 4},
                                           FaceCase{"Five", 5, 5}, FaceCase{"Six", 6, 6},
                                           FaceCase{"Zero", 0, 1}, FaceCase{"Seven", 7, 1},
                                           FaceCase{"MinusThree", -3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiceDisplay, ARollStoppedAtOnceShowsTheFaceAndStillWaitsBeforeDocking) {
    DiceFixture f;
    f.dice.TargetNumber(5);
    f.dice.Roll();
    f.dice.StopRoll();
    f.Frames(1);
    EXPECT_EQ(f.FaceShown(), 5);
    f.Frames(13);
    EXPECT_EQ(f.dice.die().localPosition(), glm::vec3(0.0f));
    EXPECT_FALSE(f.dice.isDocked());
    f.Frames(7);
    EXPECT_EQ(f.dice.die().localPosition(), f.dice.dockPosition());
}

TEST(DiceDisplay, ANewRollWhileTheFaceShowsSpinsAgainAndHiddenEndsTheAnimation) {
    DiceFixture f;
    f.dice.TargetNumber(2);
    f.dice.Roll();
    f.dice.StopRoll();
    f.Frames(5);
    f.dice.TargetNumber(6);
    f.dice.Roll();
    f.Frames(30);
    EXPECT_TRUE(f.dice.rolling());
    EXPECT_EQ(f.dice.die().localPosition(), glm::vec3(0.0f));
    f.dice.StopRoll();
    f.Frames(1);
    EXPECT_EQ(f.FaceShown(), 6);
    f.dice.Hidden();
    EXPECT_FALSE(f.dice.visible());
    f.Frames(1);
    EXPECT_TRUE(f.loop.idle());
}

TEST(DiceDisplay, APersonsRollWaitsForTheStopControlAndTheEngineReadsTheFaceShown) {
    DiceFixture f;
    f.StartMatch({core::PlayerType::Human, core::PlayerType::AI, core::PlayerType::None,
                  core::PlayerType::None});
    platform::Node& stop = f.dice.stopRollButton().node();
    EXPECT_EQ(f.uiRoot.Find("StopRollButton"), &stop);
    // Red's play-order roll is Red's to stop: well after it started the die still spins.
    f.Frames(30 * 20);
    ASSERT_TRUE(f.dice.rolling());
    EXPECT_TRUE(f.log.rolls.empty());
    EXPECT_TRUE(stop.activeSelf());
    EXPECT_TRUE(f.dice.stopRollButton().hitArea);
    f.dice.stopRollButton().onClick();
    f.Frames(1);
    ASSERT_EQ(f.log.rolls.size(), 1u);
    EXPECT_EQ(f.log.rolls[0].first, 0);
    EXPECT_EQ(f.log.rolls[0].second, f.FaceShown());
    // The control goes when the die docks; Green's roll is the computer's: the control never
    // shows, and the engine stops the die.
    f.Frames(14);
    EXPECT_TRUE(f.dice.isDocked());
    for (int i = 0; i < 30 * 10 && f.log.rolls.size() < 2; ++i) {
        EXPECT_FALSE(stop.activeSelf()) << "frame " << i;
        f.Frames(1);
    }
    ASSERT_EQ(f.log.rolls.size(), 2u);
    EXPECT_EQ(f.log.rolls[1].second, f.FaceShown());
}

TEST(DiceDisplay, AComputersMatchWithTheDieAsItsDicePlaysToTheEndWithoutDrawing) {
    DiceFixture f;
    f.StartMatch({core::PlayerType::AI, core::PlayerType::None, core::PlayerType::AI,
                  core::PlayerType::None});
    f.loop.RunVirtual([&] { return f.log.over; }, 30 * 60 * 60);
    EXPECT_TRUE(f.log.over);
    EXPECT_GT(f.log.rolls.size(), 20u);
}

}  // namespace
}  // namespace skyrace::presentation
