// Rules scenarios through the scenario console, compared line by line with what it prints, and
// the console's own contract: comments, blank lines, errors and the exit status.
#include "app/console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.hpp"
#include "platform/memory_preferences.hpp"

namespace skyrace::app {
namespace {

struct Outcome {
    std::string out;
    int status;
};

Outcome Play(const std::string& script) {
    std::ostringstream out;
    platform::MemoryPreferences prefs;
    Console console(out, prefs);
    std::istringstream in(script);
    const int status = console.Run(in);
    return {out.str(), status};
}

// Board lines of colours left in their airports.
const std::string kGreenHome =
    "piece Green 0 81 0\npiece Green 1 81 0\npiece Green 2 81 0\npiece Green 3 81 0\n";
const std::string kBlueHome =
    "piece Blue 0 82 0\npiece Blue 1 82 0\npiece Blue 2 82 0\npiece Blue 3 82 0\n";

struct Scenario {
    const char* name;
    std::string script;
    std::string expected;
};

// Names the row in failure messages.
void PrintTo(const Scenario& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(ConsoleScenarioTest, PrintsTheExpectedBoard) {
    const Outcome run = Play(GetParam().script);
    EXPECT_EQ(run.out, GetParam().expected);
    EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ConsoleScenarioTest,
    ::testing::Values(
        Scenario{"TakeOffOfTwoWithAFourInSetA",
                 "players human human none none\n"
                 "roll Red 4\ntouch Red 80\nrun\nboard\ncell 76\ncell 80\n",
                 "piece Red 0 76 0\npiece Red 1 76 0\npiece Red 2 80 0\npiece Red 3 80 0\n" +
                     kGreenHome + "end\ncell 76 2\ncell 80 2\n"},
        Scenario{"UnsavedSlotThreeIsSetB",
                 "rule 3\nplayers human none none none\n"
                 "roll Red 4\ntouch Red 80\nrun\ncell 76\n"  // set B: a 4 takes nobody off
                 "roll Red 5\ntouch Red 80\nrun\ncell 76\n",
                 "cell 76 0\ncell 76 1\n"},
        Scenario{"UnsavedSlotTwoIsSetA",
                 "rule 2\nplayers human none none none\nroll Red 6\ntouch Red 80\nrun\ncell 76\n",
                 "cell 76 3\n"},
        Scenario{"StartNumberThreeTakesOffLikeZero",
                 "set startNumber 3\nplayers human none none none\n"
                 "roll Red 5\ntouch Red 80\nroll Red 2\ntouch Red 80\nrun\ncell 76\n",
                 "cell 76 1\n"},
        Scenario{"StackAsksHowManyAndTheTopPieceMoves",
                 "players human none none none\n"
                 "place Red 0 10\nplace Red 1 10\nplace Red 2 10\n"
                 "roll Red 1\ntouch Red 10\nmessages\nchoose 1\nrun\nboard\ncell 10\n",
                 "message MoveHowMany\nend\n"
                 "piece Red 0 10 0\npiece Red 1 10 0\npiece Red 2 11 0\npiece Red 3 80 0\n"
                 "end\ncell 10 2\n"},
        Scenario{"NeedConfirmWaitsForASinglePiece",
                 "set isNeedConfirm 1\nplayers human none none none\nplace Red 0 10\n"
                 "roll Red 1\ntouch Red 10\nrun\ncell 10\nmessages\nconfirm\nrun\ncell 11\n",
                 "cell 10 1\nmessage MoveThis\nend\ncell 11 1\n"},
        Scenario{"RuleSetBReboundsThreeCellsBehind",
                 "rule 1\nplayers human human none none\n"
                 "place Red 0 43\nplace Green 0 45\nplace Green 1 45\n"
                 "roll Red 5\ntouch Red 43\nrun\nboard\nmessages\n",
                 "piece Red 0 40 0\npiece Red 1 80 0\npiece Red 2 80 0\npiece Red 3 80 0\n"
                 "piece Green 0 45 0\npiece Green 1 45 0\npiece Green 2 81 0\n"
                 "piece Green 3 81 0\nend\nend\n"},
        Scenario{"RuleSetBStopsAtItsStartCellWithBlock",
                 "rule 1\nplayers human human none none\n"
                 "place Red 0 33\nplace Green 0 35\nplace Green 1 35\n"
                 "roll Red 5\ntouch Red 33\nrun\ncell 31\nmessages\n",
                 "cell 31 1\nmessage Block\nend\n"},
        Scenario{"InterceptWithoutPassThroughStepsBack",
                 "set canPassThrough 0\nplayers human human none none\n"
                 "place Red 0 36\nplace Green 0 38\nplace Green 1 38\n"
                 "roll Red 4\ntouch Red 36\nrun\ncell 37\ncell 38\nmessages\n",
                 "cell 37 1\ncell 38 2\nmessage Block\nend\n"},
        Scenario{"InterceptWithoutPassThroughCapturesByLanding",
                 "set canPassThrough 0\nplayers human human none none\n"
                 "place Red 0 36\nplace Green 0 38\nplace Green 1 38\n"
                 "roll Red 2\ntouch Red 36\nrun\ncell 38\ncell 81\nmessages\n",
                 "cell 38 1\ncell 81 4\nend\n"},
        Scenario{"FlyShootsTheBluePieceThenJumps",
                 "players human none human none\nplace Red 0 46\nplace Blue 0 66\n"
                 "roll Red 2\ntouch Red 46\nrun\nboard\n",
                 "piece Red 0 12 0\npiece Red 1 80 0\npiece Red 2 80 0\npiece Red 3 80 0\n" +
                     kBlueHome + "end\n"},
        Scenario{"TwoBluePiecesBlockTheFly",
                 "set canFlyThrough 0\nplayers human none human none\n"
                 "place Red 0 46\nplace Blue 0 66\nplace Blue 1 66\n"
                 "roll Red 2\ntouch Red 46\nrun\ncell 48\ncell 66\nmessages\n",
                 "cell 48 1\ncell 66 2\nmessage BlockFly\nend\n"},
        Scenario{"StackBouncesOffTheFinalCell",
                 "players human none none none\nplace Red 0 54\nplace Red 1 54\n"
                 "roll Red 6\ntouch Red 54\nchoose 2\nrun\ncell 54\ncell 57\n",
                 "cell 54 2\ncell 57 0\n"},
        Scenario{"CanMoveOnTheAirportUsesTheGivenRoll",
                 "players human none none none\nroll Red 3\n"
                 "canmove Red 80 6\ncanmove Red 80 3\n"
                 "touch Red 80\nrun\ncell 80\n"  // the colour's own roll is still 3
                 "canmove Red 52 1\ncanmove Red 10 2\ncanmove Red -1 1\n",
                 "true\nfalse\ncell 80 4\ntrue\ntrue\nfalse\n"},
        // The picker is shared: placing or rolling for another colour drops a pending pick,
        // which then moves nothing and captures nothing.
        Scenario{
            "PlaceDropsAnotherColoursPendingPick",
            "players human human none none\nplace Red 0 10\nplace Red 1 10\n"
            "place Green 0 11\nroll Red 1\ntouch Red 10\nplace Green 1 30\nchoose 1\nrun\n"
            "cell 10\ncell 11\nmessages\n",
            "cell 10 2\ncell 11 1\nmessage MoveHowMany\nmessage notMove\nmessage Select\nend\n"},
        Scenario{"RollForAnotherColourDropsThePendingPick",
                 "players human human none none\nplace Red 0 10\nplace Red 1 10\n"
                 "place Green 0 20\nplace Green 1 11\nroll Red 1\ntouch Red 10\n"
                 "roll Green 1\ntouch Green 20\nrun\nroll Red 1\nchoose 1\nrun\nboard\n",
                 "piece Red 0 10 0\npiece Red 1 10 0\npiece Red 2 80 0\npiece Red 3 80 0\n"
                 "piece Green 0 21 0\npiece Green 1 11 0\npiece Green 2 81 0\n"
                 "piece Green 3 81 0\nend\n"},
        // The computer counts a capture as the first enemy colour's pieces on the cell
        // (numberOfEnemyOnLocation), as the blocking does, not every piece that goes home.
        Scenario{"HighCountsOnlyTheFirstEnemyColourOfASharedCell",
                 "players human human human human\nlevel Red high\n"
                 "place Red 0 10\nplace Red 1 20\nplace Green 0 11\nplace Blue 0 11\n"
                 "place Blue 1 11\nplace Yellow 0 21\nplace Yellow 1 21\nroll Red 1\nai Red\n",
                 "ai 20\n"},
        Scenario{"HighCountsTheFirstEnemyColourOfEachShotCell",
                 "players human human human human\nlevel Red high\n"
                 "place Red 0 46\nplace Red 1 20\nplace Green 0 8\nplace Yellow 0 8\n"
                 "place Yellow 1 8\nplace Yellow 2 22\nplace Yellow 3 22\nroll Red 2\nai Red\n",
                 "ai 20\n"},
        Scenario{"CommentsAndBlankLinesAreIgnored",
                 "# a scenario\n\n   \nplayers human none none none  # Red alone\n"
                 "\tcell 80\t\r\n# cell 81\n",
                 "cell 80 4\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class ConsoleErrorTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ConsoleErrorTest, BadLinePrintsOneErrorAndTheConsoleGoesOn) {
    const Outcome run =
        Play(std::string("players human human none none\n") + GetParam() + "\ncell 80\n");
    EXPECT_EQ(run.status, 1);
    const std::string::size_type nl = run.out.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_EQ(run.out.rfind("error ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.substr(nl + 1), "cell 80 4\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, ConsoleErrorTest,
                         ::testing::Values("bogus", "rule", "rule 4", "rule -1", "rule x",
                                           "set startNumber 4", "set triple6 -1",
                                           "set canFlyThrough 2", "set ruleIndex 1", "set x",
                                           "set isAutoMove yes", "players human human human",
                                           "players a b c d", "level Purple low", "level Red max",
                                           "place Blue 0 10", "place Red 4 10", "place Red 0 80",
                                           "place red 0 10", "roll Red 0", "roll Red 7",
                                           "touch Red 10", "touch Green 81", "cell 84", "cell -1",
                                           "choose 0", "choose 5", "canmove Red 84 1",
                                           "canmove Red 0 7", "board extra", "messages now"),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name + "_" + std::to_string(info.index);
                         });

TEST(Console, CommandsBeforePlayersFailButSettingsDoNot) {
    const Outcome run = Play(
        "board\ncell 0\nroll Red 1\nrun\nmessages\n"
        "rule 1\nset isAutoRoll 1\nlevel Red high\n");
    EXPECT_EQ(run.status, 1);
    // Four errors, then an empty message list (nothing shown yet).
    std::istringstream lines(run.out);
    std::string line;
    int errors = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("error ", 0) == 0) ++errors;
    }
    EXPECT_EQ(errors, 4);
    EXPECT_NE(run.out.find("\nend\n"), std::string::npos);
}

TEST(Console, TouchOnACellWithoutOwnPiecesIsRefusedAndLeavesTheTurnOpen) {
    const Outcome run = Play(
        "players human human none none\nplace Green 0 11\nplace Red 0 10\n"
        "roll Red 1\ntouch Red 11\ntouch Red 10\nrun\nboard\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "error no Red piece on cell 11\n"
              "piece Red 0 11 0\npiece Red 1 80 0\npiece Red 2 80 0\npiece Red 3 80 0\n" +
                  kGreenHome + "end\n");
}

TEST(Console, PlayersStartsAFreshMatch) {
    const Outcome run = Play(
        "players human none none none\nplace Red 0 10\n"
        "players none human none none\nboard\nplace Red 0 10\n");
    EXPECT_EQ(run.out, kGreenHome + "end\nerror Red does not take part\n");
    EXPECT_EQ(run.status, 1);
}

// ---- Positions no match can reach ----

// One colour and one cell, for the table over every colour and cell 0..79.
struct PlaceCase {
    core::PlayerColor color;
    int cell;
};

std::vector<PlaceCase> AllPlaces() {
    std::vector<PlaceCase> rows;
    for (core::PlayerColor c = 0; c < core::kColors; ++c) {
        for (int cell = 0; cell < core::kFirstAirportCell; ++cell)
            rows.push_back({c, cell});
    }
    return rows;
}

// The cells of a colour's walk in order: the two track cells between its home entrance and its
// start cell (only a placed piece stands there), the start cell, the track up to the home
// entrance, the home column and the final cell. The take-off cell comes just before the start
// cell, in the place of the second of those track cells.
struct Walk {
    explicit Walk(core::PlayerColor color) : route(core::movingOrder[color]) {
        const int entrance = route[core::kRouteHomeEntrance];
        cells = {(entrance + 1) % core::kTrackCells, (entrance + 2) % core::kTrackCells};
        for (int k = 0; k < 50; ++k)
            cells.push_back((route[core::kRouteStart] + k) % core::kTrackCells);
        for (int cell = route[core::kRouteFirstHome]; cell <= route[core::kRouteFinal]; ++cell)
            cells.push_back(cell);
    }

    [[nodiscard]] int IndexOf(int cell) const {
        if (cell == route[core::kRouteTakeOff]) return 1;
        const auto it = std::find(cells.begin(), cells.end(), cell);
        return it == cells.end() ? -1 : static_cast<int>(it - cells.begin());
    }

    core::Route route;
    std::vector<int> cells;
};

class PlaceAnywhereTest : public ::testing::TestWithParam<PlaceCase> {};

// A lone piece put on a cell its colour can never reach is refused where it enters. On any
// other cell each dice number moves it along its own walk: that many steps on, bouncing back
// from the final cell, then at most a jump (4 cells) and a fly (12 cells) further, with the
// cell counts following it. (Under the sanitizer build this also shows that no step reads past
// a table.) A piece on its own final cell is home and does not move at all (in a match it goes
// to the airport before its colour rolls again; a six would bounce it out of the column).
TEST_P(PlaceAnywhereTest, RefusesUnreachableCellsAndMovesAlongTheRouteFromTheOthers) {
    const auto [color, cell] = GetParam();
    const std::string name(core::kColorLabel[color]);
    const std::string place = "place " + name + " 0 " + std::to_string(cell) + "\n";
    const Walk walk(color);
    const int from = walk.IndexOf(cell);
    if (from < 0) {
        const Outcome run = Play("players human human human human\n" + place);
        EXPECT_EQ(run.out,
                  "error " + name + " pieces never stand on cell " + std::to_string(cell) + "\n");
        EXPECT_EQ(run.status, 1);
        return;
    }
    const bool onFinal = cell == walk.route[core::kRouteFinal];
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("dice number " + std::to_string(n));
        const Outcome run =
            Play("players human human human human\n" + place + "roll " + name + " " +
                 std::to_string(n) + "\ntouch " + name + " " + std::to_string(cell) +
                 "\nrun\nboard\ncell " + std::to_string(cell) + "\n");
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string line = "piece " + name + " 0 ";
        const std::string::size_type found = run.out.find(line);
        ASSERT_NE(found, std::string::npos) << run.out;
        const int at = std::stoi(run.out.substr(found + line.size()));
        int i = from;
        int step = 1;
        for (int k = 0; k < n; ++k) {
            if (walk.cells[i] == walk.route[core::kRouteFinal]) step = -1;
            i += step;
        }
        if (onFinal) {
            EXPECT_EQ(at, cell);
            continue;
        }
        const int landed = walk.IndexOf(at);
        ASSERT_GE(landed, 0) << "ended on " << at;
        const int further = landed - i;
        if (step < 0) {
            EXPECT_EQ(further, 0) << "ended on " << at;
        } else {
            EXPECT_TRUE(further == 0 || further == 4 || further == 12 || further == 16)
                << "ended on " << at << ", walked to " << walk.cells[i];
        }
        EXPECT_NE(run.out.find("\ncell " + std::to_string(cell) + (at == cell ? " 1\n" : " 0\n")),
                  std::string::npos)
            << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryColourAndCell, PlaceAnywhereTest, ::testing::ValuesIn(AllPlaces()),
                         [](const auto& info) {
                             return std::string(core::kColorLabel[info.param.color]) + "_" +
                                    std::to_string(info.param.cell);
                         });

}  // namespace
}  // namespace skyrace::app
