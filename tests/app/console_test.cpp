// The scenario console's own commands: errors keep it going, and the computer player's answer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/console.hpp"
#include "platform/memory_preferences.hpp"

namespace skyrace::app {
namespace {

struct Session {
    int Run(const std::string& script) {
        std::istringstream in(script);
        return console.Run(in);
    }
    platform::MemoryPreferences prefs;
    std::ostringstream out;
    Console console{out, prefs};
};

TEST(Console, BadLinesPrintAnErrorAndTheRestStillRuns) {
    Session s;
    const int status = s.Run(
        "bogus\n"
        "roll Red 3\n"               // before players
        "players human ai none x\n"  // bad type
        "players human ai none none  # a comment\n"
        "\n"
        "roll Red 9\n"
        "roll Blue 3\n"
        "set canFlyThrough 2\n"
        "cell 3\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(s.out.str(),
              "error unknown command bogus\n"
              "error no players yet (use players first)\n"
              "error player type must be human, ai or none: x\n"
              "error dice number must be 1..6: 9\n"
              "error Blue does not take part\n"
              "error canFlyThrough must be 0..1: 2\n"
              "cell 3 0\n");
}

TEST(Console, AiAnswersTheComputerChoiceForTheRoll) {
    Session s;
    EXPECT_EQ(s.Run("players ai ai none none\n"
                    "level Red high\n"
                    "place Red 0 33\n"
                    "place Green 0 35\n"
                    "roll Red 2\n"
                    "ai Red\n"  // High: the capture on 35 beats the take-off
                    "level Red mid\n"
                    "ai Red\n"),  // Mid: the take-off (7) beats two steps
              0);
    EXPECT_EQ(s.out.str(), "ai 33\nai 80\n");
}

TEST(Console, SeedMakesLowsChoiceReproducible) {
    auto choices = [](const char* seed) {
        Session s;
        std::string script = std::string("seed ") + seed +
                             "\nplayers ai ai none none\nlevel Red low\nplace Red 0 13\n"
                             "place Red 1 20\nplace Red 2 40\nroll Red 3\n";
        for (int i = 0; i < 12; ++i)
            script += "ai Red\n";
        EXPECT_EQ(s.Run(script), 0);
        return s.out.str();
    };
    EXPECT_EQ(choices("5"), choices("5"));
    EXPECT_NE(choices("5"), choices("6"));
}

}  // namespace
}  // namespace skyrace::app
