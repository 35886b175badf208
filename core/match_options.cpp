#include "core/match_options.hpp"

namespace skyrace::core {

MatchSetup::MatchSetup(const MatchOptions& options, const platform::Preferences& prefs)
    : diceRandom(options.seed), choiceRandom(options.seed ^ kChoiceStream), rollDice(diceRandom) {
    config.LoadRule(options.rule, prefs);
    // Settings were checked when the options were made.
    for (const auto& [field, value] : options.sets)
        (void)config.SetByName(field, value);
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
    : config(rule), diceRandom(seed), choiceRandom(seed ^ kChoiceStream), rollDice(diceRandom) {}

}  // namespace skyrace::core
