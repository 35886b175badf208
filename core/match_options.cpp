/*
 * Builds the configuration and the two random streams of a match from options, a ready rule or a
 * saved match, and packs them up again for storage. All three constructors end with dice and
 * choice streams derived from one seed, split by `kChoiceStream`. `Save` stores how many numbers
 * each stream has drawn, and `Restore` reseeds and skips that many to reach the same point.
 */
#include "core/match_options.hpp"

namespace skyrace::core {

MatchSetup::MatchSetup(const MatchOptions& options, const platform::Preferences& prefs)
    : seed(options.seed),
      diceRandom(options.seed),
      choiceRandom(options.seed ^ kChoiceStream),
      rollDice(diceRandom) {
    config.LoadRule(options.rule, prefs);
    // Settings were checked when the options were made.
    for (const auto& [field, value] : options.sets)
        (void)config.SetByName(field, value);
    // A false option leaves what `config` already holds; these three can only switch on.
    if (options.autoRoll) config.isAutoRoll = true;
    if (options.autoMove) config.isAutoMove = true;
    if (options.confirm) config.isNeedConfirm = true;
    for (PlayerColor c = 0; c < kColors; ++c) {
        config.SetPlayer(c, options.players[c]);
        config.SetAILevel(c, options.levels[c]);
    }
    rollDice.scripted.assign(options.dice.begin(), options.dice.end());
}

MatchSetup::MatchSetup(const GameRule& rule, std::uint64_t seed)
    : config(rule),
      seed(seed),
      diceRandom(seed),
      choiceRandom(seed ^ kChoiceStream),
      rollDice(diceRandom) {}

// The delegated constructor starts both streams at their first draw; `Restore` then moves them on.
MatchSetup::MatchSetup(const SavedMatch& saved) : MatchSetup(saved.config, saved.seed) {
    Restore(saved);
}

void MatchSetup::Restore(const SavedMatch& saved) {
    config = saved.config;
    seed = saved.seed;
    diceRandom = platform::SeededRandom(seed);
    // Must follow the reseeding, since the saved count runs from the seed's first draw.
    diceRandom.Skip(saved.diceDraws);
    choiceRandom = platform::SeededRandom(seed ^ kChoiceStream);
    choiceRandom.Skip(saved.choiceDraws);
    rollDice.oldDiceNumber = saved.oldDiceNumber;
    rollDice.oldPointer = saved.oldPointer;
    rollDice.scripted.assign(saved.scripted.begin(), saved.scripted.end());
}

SavedMatch MatchSetup::Save(const MatchState& state) const {
    SavedMatch m{state,
                 config,
                 seed,
                 rollDice.oldDiceNumber,
                 rollDice.oldPointer,
                 {},
                 diceRandom.drawn(),
                 choiceRandom.drawn()};
    // Numbers out of range are skipped when they come up, so leaving them out changes nothing.
    for (int n : rollDice.scripted) {
        // Scripted 0, 4, 9 is stored as just 4.
        if (n >= 1 && n <= 6) m.scripted.push_back(n);
    }
    return m;
}

}  // namespace skyrace::core
