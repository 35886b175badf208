// The host's comparison of turn digests: whichever of its own and a device's digest of a turn
// arrives first, the difference is found; each seat is reported once; digests far from the
// turns the host keeps are ignored; who plays a colour is not compared.
#include "net/match_checks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skyrace::net {
namespace {

/// A digest from the host (own) or a device, of one of three states.
struct Step {
    int seat;
    bool own;
    int turn;
    enum State { Same, PieceMoved, DiceDiffer, DeviceLeft } state = Same;
};

core::MatchState StateOf(Step::State which) {
    core::MatchState s = core::MatchState::Start(0b0111, 0b0111);
    if (which == Step::PieceMoved) s.cell[1][2] = 20;  // piece 4 x 1 + 2
    if (which == Step::DiceDiffer) s.dice[0] = 4;
    if (which == Step::DeviceLeft) {
        s.left = 0b0100;
        s.human = 0b0011;
    }
    return s;
}

struct DigestCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> reports;  // RpcDesync as "turn seat piece"
};

class HostDigests : public ::testing::TestWithParam<DigestCase> {};

TEST_P(HostDigests, ReportTheFirstDifferenceOfEachSeat) {
    std::vector<std::string> reports;
    MatchChecks checks({.toEveryDevice =
                            [&](const CheckCall& call) {
                                const auto& r = std::get<RpcDesync>(call);
                                reports.push_back(std::to_string(r.turn) + " " +
                                                  std::to_string(r.seat) + " " +
                                                  std::to_string(r.piece));
                            },
                        .toHost = {},
                        .event = {}});
    for (const Step& s : GetParam().steps)
        checks.DigestFrom(s.seat, s.own,
                          CmdTurnDigest::Of(s.turn, ComparableState(StateOf(s.state))), 0b0111);
    EXPECT_EQ(reports, GetParam().reports);
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Orders, HostDigests,
    ::testing::Values(
        DigestCase{"AllAgree",
                   {{0, true, 0}, {1, false, 0}, {2, false, 0}, {2, false, 1}, {0, true, 1}},
                   {}},
        DigestCase{"HostFirst", {{0, true, 3}, {2, false, 3, S::PieceMoved}}, {"3 2 6"}},
        DigestCase{"DeviceFirst", {{1, false, 3, S::PieceMoved}, {0, true, 3}}, {"3 1 6"}},
        DigestCase{"OnlyTheHashDiffers", {{0, true, 5}, {1, false, 5, S::DiceDiffer}}, {"5 1 -1"}},
        DigestCase{"OncePerSeat",
                   {{0, true, 3},
                    {1, false, 3, S::DiceDiffer},
                    {0, true, 4},
                    {1, false, 4, S::PieceMoved},
                    {2, false, 4, S::PieceMoved}},
                   {"3 1 -1", "4 2 6"}},
        DigestCase{"ADepartureIsNoDifference", {{0, true, 2, S::DeviceLeft}, {1, false, 2}}, {}},
        DigestCase{"FarAheadOfTheHostIgnored",
                   {{0, true, 0},
                    {1, false, 0 + MatchChecks::kTurnsAhead + 1, S::PieceMoved},
                    {0, true, MatchChecks::kTurnsAhead + 1}},
                   {}},
        DigestCase{
            "LongBehindTheHostIgnored",
            {{0, true, 1}, {0, true, MatchChecks::kKeptTurns + 2}, {1, false, 1, S::PieceMoved}},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::net
