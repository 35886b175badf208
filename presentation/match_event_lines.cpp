/*
 * Turns match events into single lines of text and passes each to sink_. With no sink set, the
 * methods return before doing any formatting. They all build their text in line_, so its contents
 * last only until the next event.
 */
#include "presentation/match_event_lines.hpp"

#include <cstdio>
#include <vector>

namespace skyrace::presentation {

// Sixteen digits and the closing zero fill the 17 characters exactly. Short values are padded, so
// 255 ends in ff after fourteen zeros.
std::string HashText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void MatchEventLines::Seed(std::uint64_t seed) {
    if (!sink_) return;
    line_ = "seed " + std::to_string(seed);
    sink_(line_);
}

void MatchEventLines::GameOver(const core::MatchState& state) {
    if (!sink_) return;
    std::vector<core::PlayerColor> order;
    core::FinishingOrder(state, order);
    line_ = "gameover";
    for (core::PlayerColor c : order) {
        line_ += ' ';
        line_ += core::kColorLabel[c];
    }
    sink_(line_);
}

void MatchEventLines::Hash(const core::MatchState& state) {
    if (!sink_) return;
    line_ = "hash " + HashText(state.PieceHash());
    sink_(line_);
}

// Nothing is put between the two parts, so a separating space must come with one of them.
void MatchEventLines::Emit(std::string_view kind, std::string_view text) {
    if (!sink_) return;
    line_.clear();
    line_ += kind;
    line_ += text;
    sink_(line_);
}

void MatchEventLines::Emit(std::string_view kind, std::string_view label, int number) {
    if (!sink_) return;
    // The longest 32-bit number, -2147483648, takes 12 characters with its leading space, so it
    // fits and n is the full length.
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, " %d", number);
    line_.clear();
    line_ += kind;
    line_ += label;
    line_.append(digits, static_cast<std::size_t>(n));
    sink_(line_);
}

}  // namespace skyrace::presentation
