/*
 * Turns the match options of the command line into checked match options in two steps.
 * AddMatchOptions ties each option to a field of a shared record, which the parser fills, mostly
 * with plain text. ToOptions then runs on the parsed record, converts that text and checks it. It
 * stops at the first mistake and returns its text, so the fields converted before it stay changed
 * and the result counts only when the returned text is empty.
 */
#include "app/match_args.hpp"

#include <random>

#include "app/command_line.hpp"

namespace skyrace::app {

// The parser keeps references to the fields of this record and writes them while parsing, so the
// record must live at least until then; shared ownership lets the modes hold on to it as well.
std::shared_ptr<MatchArgs> AddMatchOptions(CLI::App& cli) {
    auto a = std::make_shared<MatchArgs>();
    const std::string g = kMatchGroup;
    cli.add_option("--players", a->players, "Red,Green,Blue,Yellow: human, ai or none")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--levels", a->levels,
                   "Computer strengths: low, mid, high or expert for each colour")
        ->check(NotEmpty())
        ->group(g);
    // Kept as text: the type name only changes the help, and the range is checked in ToOptions.
    cli.add_option("--rule", a->rule, "Rule slot 0..3")
        ->type_name("INT")
        ->check(NotEmpty())
        ->group(g);
    // One value for each --set, with repeats gathered in order. Without the limit of one, a vector
    // option would also take the arguments that follow it.
    cli.add_option("--set", a->sets, "field=value of the rule set or a play option (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(NotEmpty())
        ->group(g);
    cli.add_flag("--auto-roll", a->autoRoll, "Dice stop by themselves")->group(g);
    cli.add_flag("--auto-move", a->autoMove, "A person's last piece moves by itself")->group(g);
    cli.add_flag("--confirm", a->confirm, "A single picked piece also waits for confirmation")
        ->group(g);
    cli.add_option("--seed", a->seed, "Random seed (default: random, printed)")
        ->type_name("UINT")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--dice", a->dice, "Dice numbers to roll first, e.g. 6,6,3")
        ->check(NotEmpty())
        ->group(g);
    // ToOptions does not carry this over; whoever needs the folder reads it from the record.
    cli.add_option("--data-dir", a->dataDir, "Folder of the stored preferences")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--record", a->record, "Write the match record to FILE as the match goes")
        ->type_name("FILE")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--replay", a->replay, "Play back the match record FILE")
        ->type_name("FILE")
        ->check(NotEmpty())
        ->group(g);
    return a;
}

// Sets and dice are appended to `o`, so it must come in without any: a second call on the same
// options would double them.
std::string ToOptions(const MatchArgs& a, core::MatchOptions& o) {
    const auto players = SplitList(a.players);
    if (players.size() != 4) return "--players needs four entries (Red,Green,Blue,Yellow)";
    int taking = 0;
    for (int c = 0; c < 4; ++c) {
        const auto type = core::PlayerTypeFromName(players[c]);
        if (!type) return "--players: unknown player type '" + players[c] + "' (human, ai or none)";
        o.players[c] = *type;
        taking += o.players[c] != core::PlayerType::None ? 1 : 0;
    }
    if (taking < 2) return "--players: at least two colours must play";
    const auto levels = SplitList(a.levels);
    if (levels.size() != 4) return "--levels needs four entries (Red,Green,Blue,Yellow)";
    for (int c = 0; c < 4; ++c) {
        const auto level = core::AILevelFromName(levels[c]);
        if (!level) return "--levels: unknown level '" + levels[c] + "' (low, mid, high or expert)";
        o.levels[c] = *level;
    }
    if (!ParseDecimal(a.rule, o.rule) || o.rule < 0 || o.rule > 3) return "--rule must be 0..3";
    // A throwaway rule set that tests each field and value here; the pairs themselves go into the
    // options in the order given.
    core::GameRule probe;
    for (const std::string& s : a.sets) {
        // The first '=' splits the text, so "a=b=3" fails on the value "b=3". The test for a
        // missing '=' must come before the substr, which would otherwise start at 0 and read the
        // whole text as the value.
        const std::size_t eq = s.find('=');
        int value = 0;
        if (eq == std::string::npos || !ParseDecimal(std::string_view(s).substr(eq + 1), value)) {
            return "--set needs field=value with an integer value: " + s;
        }
        const std::string field = s.substr(0, eq);
        if (std::string e = probe.SetByName(field, value); !e.empty()) return "--set: " + e;
        o.sets.emplace_back(field, value);
    }
    o.autoRoll = a.autoRoll;
    o.autoMove = a.autoMove;
    o.confirm = a.confirm;
    // Two 32-bit draws make one 64-bit seed. The cast comes before the shift, as a 32-bit value
    // cannot be shifted by 32.
    if (a.seed.empty()) {
        o.seed =
            (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    } else if (std::string e = ParseSeed(a.seed, o.seed); !e.empty()) {
        return e;
    }
    if (!a.dice.empty()) {
        for (const std::string& d : SplitList(a.dice)) {
            int n = 0;
            if (!ParseDecimal(std::string_view(d), n) || n < 1 || n > 6) {
                return "--dice: each number must be 1..6, got '" + d + "'";
            }
            o.dice.push_back(n);
        }
    }
    o.record = a.record;
    o.replay = a.replay;
    return {};
}

}  // namespace skyrace::app
