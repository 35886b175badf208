// The tournament: its table does not depend on the number of threads, its statistics match
// numbers worked out by hand, every seat arrangement is played, the picture is well-formed XML
// and the command line refuses bad options like every other mode.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/tournament.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::app {
namespace {

using core::AILevelType;

// Everything but the thread count is fixed, so two results can differ only through threading.
// Three levels make three pairings, each of 40 matches.
TournamentConfig SmallConfig(int threads) {
    TournamentConfig c;
    c.levels = {AILevelType::Low, AILevelType::Mid, AILevelType::High};
    c.matches = 40;
    c.seed = 7;
    c.threads = threads;
    return c;
}

// Turns a whole result into text, so one string comparison covers every field the JSON writer
// prints.
std::string Json(const TournamentResult& r) {
    std::ostringstream s;
    WriteTournamentJson(s, r);
    return s.str();
}

TEST(Tournament, SameTableForOneAndThreeThreads) {
    const TournamentResult one = PlayTournament(SmallConfig(1));
    const TournamentResult three = PlayTournament(SmallConfig(3));
    EXPECT_EQ(Json(one), Json(three));
    ASSERT_EQ(one.pairings.size(), 3u);
    for (const PairingResult& p : one.pairings) {
        EXPECT_EQ(p.matches, 40);
        // Every match must have exactly one winner: a draw or a match lost between threads would
        // leave the sum below 40.
        EXPECT_EQ(p.firstWins + p.secondWins, 40);
        EXPECT_GT(p.turns, 0);
    }
    // Another seed plays other matches.
    TournamentConfig other = SmallConfig(2);
    // The thread count differs from both runs above too, but the first comparison has shown that
    // this leaves the table alone, so a difference here comes from the seed.
    other.seed = 8;
    EXPECT_NE(Json(PlayTournament(other)), Json(one));
}

// Four seats give 4 * 3 = 12 ordered pairs. Twelve matches that fill a set of size 12 therefore
// use each pair once, with no repeat.
TEST(Tournament, EveryOrderedPairOfSeatsOnceInTwelveMatches) {
    std::set<std::pair<int, int>> seen;
    for (int j = 0; j < 12; ++j) {
        const SeatPair s = TournamentSeats(j);
        EXPECT_NE(s.first, s.second);
        seen.insert({s.first, s.second});
        // The schedule starts over after twelve matches, so match 12 seats the first player as
        // match 0 did.
        EXPECT_EQ(TournamentSeats(j + 12).first, s.first);
    }
    EXPECT_EQ(seen.size(), 12u);
}

TEST(Tournament, WilsonIntervalOnKnownNumbers) {
    const Interval half = WilsonInterval(50, 100);
    // With z = 1.96 the half width is 1.96 / 1.0384 * sqrt(0.0025 + 0.000096), about 0.0962, on
    // both sides of 0.5.
    EXPECT_NEAR(half.low, 0.4038, 1e-4);
    EXPECT_NEAR(half.high, 0.5962, 1e-4);
    const Interval none = WilsonInterval(0, 10);
    // With no wins the lower end must be zero itself: this comparison allows only a few units in
    // the last place, so even a tiny rounding remainder fails. The upper end is 3.8416 / 13.8416 =
    // 0.2775.
    EXPECT_DOUBLE_EQ(none.low, 0.0);
    EXPECT_NEAR(none.high, 0.2775, 1e-4);
    const Interval most = WilsonInterval(9, 10);
    // Near the edge the interval is lopsided: it reaches about 0.30 below the observed 0.9 but
    // only 0.08 above it, and so stays under 1.
    EXPECT_NEAR(most.low, 0.5958, 1e-4);
    EXPECT_NEAR(most.high, 0.9821, 1e-4);
}

TEST(Tournament, RatingsRecoverTheModelThatMadeTheResults) {
    // Results drawn exactly from ratings 1000, 1100 and 1300 over a million matches a pairing.
    const std::vector<double> truth = {1000, 1100, 1300};
    std::vector<PairingResult> pairings;
    constexpr long long kN = 1'000'000;
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            // Chance that the first level wins under the Elo formula. For 1000 against 1100 it is
            // 1 / (1 + 10^0.25), about 0.36, so the weaker first level gets some 359,935 of the
            // million wins.
            const double p = 1 / (1 + std::pow(10.0, (truth[b] - truth[a]) / 400));
            PairingResult r;
            r.first = a;
            r.second = b;
            r.matches = kN;
            r.firstWins = std::llround(p * kN);
            // Taken as the remainder rather than rounded separately, so the two counts always add
            // up to the matches.
            r.secondWins = kN - r.firstWins;
            pairings.push_back(r);
        }
    }
    const std::vector<Rating> fit = FitRatings(3, pairings, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(fit[i].rating, truth[i], 0.5) << i;
    // Win chances depend only on rating differences, so the scale needs a fixed point. Level 0 is
    // expected there, with no uncertainty of its own, which is why its interval starts at exactly
    // 1000.
    EXPECT_DOUBLE_EQ(fit[0].interval.low, 1000);

    // Two levels, 760 of 1000: 400 log10(760.5 / 240.5) points apart with the half wins, and
    // 1.96 standard errors of 400 / ln 10 / sqrt(n p (1 - p)) each way.
    PairingResult two;
    two.first = 0;
    two.second = 1;
    two.matches = 1000;
    two.firstWins = 240;
    two.secondWins = 760;
    const std::vector<Rating> duel = FitRatings(2, {two}, 0);
    // The ratio 760.5 / 240.5 is about 3.162, so the gap is close to 200 points and the expected
    // rating close to 1200.
    EXPECT_NEAR(duel[1].rating, 1000 + 400 * std::log10(760.5 / 240.5), 0.01);
    // Half a win added to each side makes 1001 matches in all; the half width below comes to about
    // 25 points.
    const double p = 760.5 / 1001;
    const double half = 1.96 * 400 / std::log(10.0) / std::sqrt(1001 * p * (1 - p));
    EXPECT_NEAR(duel[1].interval.high - duel[1].rating, half, 0.01);
    EXPECT_NEAR(duel[1].rating - duel[1].interval.low, half, 0.01);

    // A level that won every match keeps a finite rating.
    two.firstWins = 0;
    // Without the added half wins the ratio would be 1000 / 0 and the rating infinite; with them
    // it is 1000.5 / 0.5, a gap of about 1320 points.
    two.secondWins = 1000;
    EXPECT_TRUE(std::isfinite(FitRatings(2, {two}, 0)[1].rating));
}

/// Whether `text` is well-formed XML as far as the picture uses it: one root, every element
/// closed in order, attributes quoted, entities of the five kinds or numeric.
bool WellFormed(const std::string& text, std::string& why) {
    // Names of the elements still open, innermost last; a closing tag may only match the last one.
    std::vector<std::string> open;
    bool rootSeen = false;
    // The loop header does not advance: each branch must move `i` past what it has read or return.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            const std::size_t end = text.find(';', i);
            // A missing semicolon gives an empty name, which the check below refuses, so `end + 1`
            // is never computed from npos.
            const std::string e = end == std::string::npos ? "" : text.substr(i + 1, end - i - 1);
            // Only decimal references count as numeric: "#38" passes, while a bare "#" and the
            // hexadecimal "#x26" do not.
            const bool numeric = e.size() > 1 && e[0] == '#' &&
                                 e.find_first_not_of("0123456789", 1) == std::string::npos;
            if (!numeric && e != "amp" && e != "lt" && e != "gt" && e != "quot" && e != "apos") {
                why = "bad entity at " + std::to_string(i);
                return false;
            }
            i = end + 1;
            continue;
        }
        if (text[i] != '<') {
            if (open.empty() && !std::isspace(static_cast<unsigned char>(text[i]))) {
                why = "text outside the root at " + std::to_string(i);
                return false;
            }
            ++i;
            continue;
        }
        // The first '>' ends the tag, even inside quotes, so attribute values must write it as an
        // entity.
        const std::size_t end = text.find('>', i);
        if (end == std::string::npos) {
            why = "unclosed tag";
            return false;
        }
        std::string tag = text.substr(i + 1, end - i - 1);
        i = end + 1;
        // The XML declaration is neither an element nor the root, so it leaves the stack and
        // `rootSeen` alone.
        if (tag.starts_with("?")) continue;
        if (tag.starts_with("/")) {
            if (open.empty() || open.back() != tag.substr(1)) {
                why = "</" + tag.substr(1) + "> closes nothing open";
                return false;
            }
            open.pop_back();
            continue;
        }
        // The slash is removed before the name is read, so "<g/>" is named "g"; such an element is
        // never pushed, as no closing tag follows.
        const bool empty = tag.ends_with("/");
        if (empty) tag.pop_back();
        const std::string name = tag.substr(0, tag.find(' '));
        // Attributes: name="value" pairs.
        std::size_t quotes = 0;
        for (char c : tag)
            quotes += c == '"' ? 1 : 0;
        // An odd count means a value was left open; a '<' inside the tag means an earlier tag
        // lacked its '>'.
        if (quotes % 2 != 0 || tag.find('<') != std::string::npos) {
            why = "bad attributes in <" + name + ">";
            return false;
        }
        if (open.empty()) {
            if (rootSeen) {
                why = "a second root <" + name + ">";
                return false;
            }
            rootSeen = true;
        }
        if (!empty) open.push_back(name);
    }
    // Text without any element also ends here: the stack is empty, but no root was seen.
    if (!open.empty() || !rootSeen) {
        why = "unclosed <" + (open.empty() ? std::string("root") : open.back()) + ">";
        return false;
    }
    return true;
}

TEST(Tournament, PictureIsWellFormedXml) {
    std::ostringstream svg;
    WriteTournamentSvg(svg, PlayTournament(SmallConfig(2)));
    std::string why;
    EXPECT_TRUE(WellFormed(svg.str(), why)) << why;
    EXPECT_NE(svg.str().find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    // The checker itself refuses what a broken picture would hold.
    for (const char* broken :
         {"<svg><g></svg>", "<svg a=\"1></svg>", "<svg>&nbsp;</svg>", "<svg/><svg/>", "<svg>"}) {
        // In order, these hit the wrong closing tag, the odd quote, the unknown entity, the second
        // root and the element left open.
        EXPECT_FALSE(WellFormed(broken, why)) << broken;
    }
}

TEST(Tournament, CommandWritesTableJsonAndPicture) {
    test_support::ScratchDir dir;
    const std::string svg = (dir.path() / "table.svg").string();
    int status = 0;
    const std::string out = test_support::RunCommand(
        "tournament --matches 12 --levels mid,low --threads 2 --svg '" + svg + "'", &status);
    EXPECT_EQ(status, 0) << out;
    // The pairing is named in the order the levels were given, while low is still the level shown
    // at 1000.
    EXPECT_NE(out.find("mid v low"), std::string::npos) << out;
    EXPECT_NE(out.find("low = 1000"), std::string::npos) << out;
    std::ifstream file(svg);
    std::stringstream picture;
    picture << file.rdbuf();
    std::string why;
    EXPECT_TRUE(WellFormed(picture.str(), why)) << why;
    const std::string json = test_support::RunShell(
        "'" SKYRACE_BINARY "' tournament --matches 12 --json 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    // Neither rule nor seed is given, so this pins their defaults, 0 and 1, and the order of the
    // leading fields.
    EXPECT_TRUE(json.starts_with("{\"rule\":0,\"seed\":1,\"matchesPerPairing\":12,")) << json;
}

struct OptionCase {
    const char* name;
    const char* args;
    int status;
    const char* message;
};

class TournamentOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(TournamentOptions, RefusedWithReason) {
    const OptionCase& c = GetParam();
    int status = 0;
    const std::string out = test_support::RunCommand(std::string("tournament ") + c.args, &status);
    EXPECT_EQ(status, c.status) << out;
    // The message may stand anywhere in the output, so a row holding only the "skyrace tournament:
    // " prefix leaves the wording of the reason open.
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
}

// Bad options exit with 2. The last row has valid options and fails on writing the picture, hence
// 1. Row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TournamentOptions,
    ::testing::Values(
        OptionCase{"ZeroMatches", "--matches 0", 2,
                   "skyrace tournament: --matches must be a whole number of at least 1"},
        OptionCase{"UnknownLevel", "--levels low,best", 2,
                   "--levels: unknown level 'best' (low, mid, high or expert)"},
        OptionCase{"OneLevel", "--levels mid", 2, "--levels needs at least two levels"},
        OptionCase{"LevelTwice", "--levels mid,low,mid", 2, "--levels: 'mid' is given twice"},
        OptionCase{"RuleOutOfRange", "--rule 4", 2, "--rule must be 0..3"},
        OptionCase{"BadSeed", "--seed -1", 2, "skyrace tournament: "},
        OptionCase{"NoThreads", "--threads 0", 2, "--threads must be 1..1024"},
        OptionCase{"EmptyValue", "--levels ''", 2, "skyrace tournament: "},
        OptionCase{"MatchOption", "--players ai,ai,ai,ai", 2, "skyrace tournament: "},
        OptionCase{"UnwritablePicture", "--matches 1 --svg /nonexistent-folder/t.svg", 1,
                   "skyrace tournament: cannot write /nonexistent-folder/t.svg"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::app
