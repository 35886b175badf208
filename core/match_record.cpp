/*
 * Writes a match as lines of text and reads such text back, replaying its orders through `Apply`
 * so that the rules and the hashes must both agree with it. `RecordWriter` sends the head at once,
 * gathers order lines in `pending_` and passes them on when a turn or the match ends. `Reader`
 * takes the head first, then order, turn and end lines, which share the replayed state and a
 * running hash. Writer and reader hash the same bytes in the same order, so a change to the format
 * on one side needs the same change on the other. `RebuildState` and `RestoreDice` work on a
 * record already read, recomputing the position and the dice from its orders.
 */
#include "core/match_record.hpp"

#include <charconv>
#include <cstdio>

#include "core/rule_switches.hpp"

namespace skyrace::core {

namespace {

// Indexed by the value of `Order::Kind`: `OrderText` looks a name up by kind and `OrderLine` turns
// the found index back into a kind, so the sequence must match the enum.
constexpr std::array<std::string_view, 9> kOrderNames = {
    "roll", "touch", "howmany", "confirm", "putback", "pass", "endturn", "leave", "takeover"};
// Indexed by the value of `PlayerType` when written; the reader goes through `PlayerTypeFromName`
// instead, which must know the same names.
constexpr std::array<std::string_view, 3> kPlayerNames = {"human", "ai", "none"};
/// Candidate level names; each is written as the name AILevelFromName reads back.
constexpr std::array<std::string_view, 4> kLevelNames = {"low", "mid", "high", "expert"};
// Written and read by position: 0 is `isAutoRoll`, 1 is `isAutoMove`, 2 is `isNeedConfirm`.
constexpr std::array<std::string_view, 3> kOptionNames = {"autoRoll", "autoMove", "confirm"};

/// Whether an order kind carries a number in the text.
bool HasValue(Order::Kind kind) {
    // Also decides the word count `OrderLine` accepts: five words for these kinds, four for the
    // others.
    return kind == Order::Roll || kind == Order::Touch || kind == Order::HowMany;
}

// The hash of no text at all, where both the writer and the reader start.
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;

// 64-bit FNV-1a, going on from `h`. Hashing two pieces one after the other gives the same result
// as hashing them joined, which lets the writer hash line by line and the reader hash whole
// stretches of text.
std::uint64_t Fnv(std::uint64_t h, std::string_view text) {
    for (const char ch : text) {
        // Without the cast a byte above 127 could be sign-extended and change the upper bits of
        // the hash too.
        h ^= static_cast<unsigned char>(ch);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Searches by reading each name back, so the written name is sure to give the same level again; a
// level that no name gives is written as "mid".
std::string_view LevelName(AILevelType level) {
    for (std::string_view name : kLevelNames) {
        if (AILevelFromName(name) == level) return name;
    }
    return "mid";
}

/// Appends a space and a word, or a number, to a line.
void Add(std::string& t, std::string_view word) {
    t += ' ';
    t += word;
}
void Add(std::string& t, std::uint64_t n) {
    Add(t, std::to_string(n));
}
/// Appends " name=value".
void Add(std::string& t, std::string_view name, int value) {
    Add(t, name);
    t += '=';
    t += std::to_string(value);
}

/// The optional head line of a record written by one device of a network match.
constexpr std::string_view kNetworkSourceLine = "source network";

// The lines and the words in them stand in the sequence `Reader::Head` expects. Each piece opens
// with the newline that ends the line before it, so a line inserted here must do the same.
std::string Head(const GameRule& config, std::uint64_t seed, const RollDice& dice,
                 RecordSource source) {
    std::string t(kRecordMagic);
    Add(t, kRecordVersion);
    t += "\nrule";
    Add(t, "slot", config.rule().ruleIndex);
    for (int k = 0; k < RuleParameter::kFields; ++k)
        Add(t, kRuleSwitches[k].name, config.rule().Field(k));
    t += "\nplayers";
    for (PlayerType p : config.player)
        Add(t, kPlayerNames[static_cast<int>(p)]);
    t += "\nlevels";
    for (AILevelType l : config.AILevel)
        Add(t, LevelName(l));
    t += "\noptions";
    Add(t, kOptionNames[0], config.isAutoRoll ? 1 : 0);
    Add(t, kOptionNames[1], config.isAutoMove ? 1 : 0);
    Add(t, kOptionNames[2], config.isNeedConfirm ? 1 : 0);
    t += "\nseed";
    Add(t, seed);
    t += "\ndice";
    Add(t, static_cast<std::uint64_t>(dice.oldDiceNumber[0]));
    Add(t, static_cast<std::uint64_t>(dice.oldDiceNumber[1]));
    Add(t, static_cast<std::uint64_t>(dice.oldPointer));
    t += "\nscripted";
    for (int n : dice.scripted)
        Add(t, static_cast<std::uint64_t>(n));
    // With no scripted numbers the line is the bare word "scripted", which the reader allows.
    t += '\n';
    if (source == RecordSource::Network) {
        t += kNetworkSourceLine;
        t += '\n';
    }
    return t;
}

// ---- Reading. ----

/// Splits a line at single spaces; false when a word is empty (two spaces, a space at an end).
bool Words(std::string_view line, std::vector<std::string_view>& words) {
    // The words are views into `line`, so they last only as long as the record's text does.
    words.clear();
    std::size_t from = 0;
    while (true) {
        const std::size_t space = line.find(' ', from);
        // At the last word `space` is npos, and the oversized length makes `substr` take all that
        // remains.
        const std::string_view word = line.substr(from, space - from);
        // An empty line ends here too, so a true result means there is at least one word and
        // `words[0]` may be read.
        if (word.empty()) return false;
        words.push_back(word);
        if (space == std::string_view::npos) return true;
        from = space + 1;
    }
}

/// A whole decimal number with no sign and no leading zero (but 0 itself).
template <class T>
bool Number(std::string_view text, T& value) {
    // Refuses "07", which would otherwise read as the same number as "7".
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "4x" fails, and a number too large for `T` fails through
    // `ec`.
    return ec == std::errc{} && end == text.data() + text.size() && value >= 0;
}

bool HexNumber(std::string_view text, std::uint64_t& value) {
    // Exactly the form `HashHex` writes. The loop is needed because `from_chars` alone would also
    // take capital digits.
    if (text.size() != 16) return false;
    for (char ch : text) {
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc{} && end == text.data() + text.size();
}

/// `name=value` with the given name and a value in lo..hi.
bool Setting(std::string_view word, std::string_view name, int lo, int hi, int& value) {
    // The length test comes first: it makes sure that the '=' position exists and that at least
    // one character follows it. For "slot=2" and the name "slot", 6 > 5 holds, word[4] is '=' and
    // "2" goes to `Number`. `value` may have been changed even when the result is false.
    return word.size() > name.size() + 1 && word.substr(0, name.size()) == name &&
           word[name.size()] == '=' && Number(word.substr(name.size() + 1), value) && value >= lo &&
           value <= hi;
}

/// Reads one record; a member per step so each can name its line.
class Reader {
  public:
    // Keeps a view of the text and a reference to the caller's error, so both must outlive the
    // reader.
    Reader(std::string_view text, RecordRead mode, RecordError& error)
        : text_(text), mode_(mode), error_(error) {}

    // Reads the head, then replays line after line on `state_`. It moves `record_` out at the end,
    // so a reader serves for one call.
    std::optional<MatchRecord> Read(MatchState* stateOut) {
        if (!Head()) return std::nullopt;
        // Has to wait for the head, because the starting position depends on which colours play.
        state_ = record_.StartState();
        record_.wholeBytes = offset_;
        std::string_view line;
        while (NextLine(line)) {
            if (!Words(line, words_)) return Failed("badly spaced line");
            if (record_.finished) return Failed("text after the end line");
            bool ok = false;
            if (words_[0] == "o") {
                ok = OrderLine();
            } else if (words_[0] == "turn") {
                ok = TurnLine();
            } else if (words_[0] == "end") {
                ok = EndLine();
            } else {
                return Failed("unknown line '" + std::string(words_[0]) + "'");
            }
            if (!ok) return std::nullopt;
        }
        // `NextLine` returns false both at the end of the text and on a fault; `failed_` tells the
        // two apart.
        if (failed_) return std::nullopt;
        if (!record_.finished) {
            if (mode_ == RecordRead::Whole) {
                ++line_;
                return Failed("the record ends before the match does (cut short)");
            }
            // Orders of the turn in progress are dropped with it.
            record_.orders.resize(record_.turns.empty() ? 0 : record_.turns.back().orders);
            // `state_` may already contain the orders just dropped, so the caller's state is
            // replayed from the kept ones. With no whole turn this is the starting position.
            if (stateOut != nullptr) *stateOut = RebuildState(record_, record_.turns.size());
        } else if (stateOut != nullptr) {
            *stateOut = state_;
        }
        return std::move(record_);
    }

  private:
    std::nullopt_t Failed(std::string reason) {
        Fail(std::move(reason));
        return std::nullopt;
    }
    /// Notes the first fault; false, so a step can return it.
    bool Fail(std::string reason) {
        // Later calls keep the first message, since a fault in one step can make its callers fail
        // as well.
        if (!failed_) error_ = RecordError{line_, std::move(reason)};
        failed_ = true;
        return false;
    }

    /// The next line without its newline; false at the end of the text. A last line without
    /// its newline is a fault in a whole read, dropped in a read of whole turns.
    bool NextLine(std::string_view& line) {
        // A noted fault stops the reading here, whatever text is left.
        if (failed_ || offset_ >= text_.size()) return false;
        const std::size_t newline = text_.find('\n', offset_);
        ++line_;
        if (newline == std::string_view::npos) {
            // A cut line in the head is a fault in both modes: without a complete head there is no
            // match to resume.
            if (mode_ == RecordRead::Whole || !headDone_) {
                Fail("the last line is cut short");
            } else {
                // Cut in the middle of a turn's line: the turn is not whole.
                --line_;
            }
            offset_ = text_.size();
            return false;
        }
        // Kept for `CheckTextHash`, whose hash stops just before the current line.
        lineStart_ = offset_;
        line = text_.substr(offset_, newline - offset_);
        offset_ = newline + 1;
        return true;
    }

    /// Reads the next head line, which must start with `key` and have `count` words.
    bool HeadLine(std::string_view key, std::size_t count, bool atLeast = false) {
        std::string_view line;
        if (!NextLine(line)) {
            // `NextLine` has already noted its own fault if the line was cut; this covers text
            // that simply ran out.
            if (!failed_) Fail("the record ends in its head");
            return false;
        }
        // `Words` must succeed before `words_[0]` is looked at.
        if (!Words(line, words_) || words_[0] != key ||
            (atLeast ? words_.size() < count : words_.size() != count)) {
            Fail("expected the " + std::string(key) + " line");
            return false;
        }
        return true;
    }

    // Reads the fixed sequence of head lines into `record_`. Each `HeadLine` call checks the word
    // count first, so the indexes into `words_` after it are within range.
    bool Head() {
        std::string_view first;
        int version = 0;
        if (!NextLine(first) || !Words(first, words_) || words_.size() != 2 ||
            words_[0] != kRecordMagic || !Number(words_[1], version)) {
            failed_ = false;
            line_ = 1;
            return Fail("not a match record");
        }
        // Comes before the other lines, whose form is known for this version alone.
        if (version != kRecordVersion)
            return Fail("record version " + std::string(words_[1]) + ", this game reads version " +
                        std::to_string(kRecordVersion));
        GameRule& config = record_.config;
        // One word for the key, one for the slot, then one for each rule field in the sequence of
        // `kRuleSwitches`.
        if (!HeadLine("rule", 2 + RuleParameter::kFields)) return false;
        int slot = 0;
        if (!Setting(words_[1], "slot", 0, 3, slot)) return Fail("bad rule slot");
        config.rule().ruleIndex = slot;
        for (int k = 0; k < RuleParameter::kFields; ++k) {
            const RuleSwitch& sw = kRuleSwitches[k];
            int value = 0;
            if (!Setting(words_[2 + k], sw.name, sw.lo, sw.hi, value))
                return Fail("bad rule field, expected " + std::string(sw.name) + "=" +
                            std::to_string(sw.lo) + ".." + std::to_string(sw.hi));
            config.rule().SetField(k, value);
        }
        if (!HeadLine("players", 1 + kColors)) return false;
        int playing = 0;
        for (PlayerColor c = 0; c < kColors; ++c) {
            const auto type = PlayerTypeFromName(words_[1 + c]);
            if (!type) return Fail("unknown player type '" + std::string(words_[1 + c]) + "'");
            config.player[c] = *type;
            playing += *type != PlayerType::None ? 1 : 0;
        }
        if (playing < 2) return Fail("fewer than two colours play");
        if (!HeadLine("levels", 1 + kColors)) return false;
        for (PlayerColor c = 0; c < kColors; ++c) {
            const auto level = AILevelFromName(words_[1 + c]);
            if (!level) return Fail("unknown level '" + std::string(words_[1 + c]) + "'");
            config.AILevel[c] = *level;
        }
        if (!HeadLine("options", 1 + kOptionNames.size())) return false;
        std::array<int, 3> options{};
        for (std::size_t i = 0; i < kOptionNames.size(); ++i) {
            if (!Setting(words_[1 + i], kOptionNames[i], 0, 1, options[i]))
                return Fail("bad play option, expected " + std::string(kOptionNames[i]) + "=0|1");
        }
        config.isAutoRoll = options[0] == 1;
        config.isAutoMove = options[1] == 1;
        config.isNeedConfirm = options[2] == 1;
        if (!HeadLine("seed", 2)) return false;
        if (!Number(words_[1], record_.seed)) return Fail("bad seed");
        if (!HeadLine("dice", 4)) return false;
        // 0 is accepted beside 1 to 6, as it is the value these numbers start with in a fresh
        // `MatchRecord`.
        if (!Number(words_[1], record_.oldDiceNumber[0]) || record_.oldDiceNumber[0] > 6 ||
            !Number(words_[2], record_.oldDiceNumber[1]) || record_.oldDiceNumber[1] > 6 ||
            !Number(words_[3], record_.oldPointer) || record_.oldPointer > 1)
            return Fail("bad dice source state");
        // The count is a minimum here, as the line may list no numbers or many.
        if (!HeadLine("scripted", 1, true)) return false;
        for (std::size_t i = 1; i < words_.size(); ++i) {
            int n = 0;
            if (!Number(words_[i], n) || n < 1 || n > 6) return Fail("bad scripted number");
            record_.scripted.push_back(n);
        }
        // Looks ahead without consuming, since the line is optional. The newline belongs to the
        // comparison: "source networks" does not match and is then refused as an unknown line.
        if (text_.substr(offset_).starts_with(std::string(kNetworkSourceLine) + '\n')) {
            std::string_view line;
            (void)NextLine(line);
            record_.source = RecordSource::Network;
        }
        // Covers the whole head, as the writer's constructor does. From here on hashing continues
        // at `hashedTo_`.
        hashBefore_ = Fnv(kFnvBasis, text_.substr(0, offset_));
        hashedTo_ = offset_;
        headDone_ = true;
        return true;
    }

    // Checks the form of an order, then applies it to `state_`, so each order is judged in the
    // position its predecessors left.
    bool OrderLine() {
        // Counts the turns already closed, so orders of the first turn carry 0 while the line
        // closing that turn says "turn 1".
        const int turn = static_cast<int>(record_.turns.size());
        int written = 0;
        if (words_.size() < 4 || !Number(words_[1], written))
            return Fail("an order needs: o <turn> <colour> <kind> [number]");
        if (written != turn)
            return Fail("order of turn " + std::string(words_[1]) + " in turn " +
                        std::to_string(turn));
        const auto color = ColorFromLabel(words_[2]);
        if (!color) return Fail("unknown colour '" + std::string(words_[2]) + "'");
        int kind = 0;
        // The index where the search stops is the kind; reaching the size of the table means the
        // name is unknown.
        while (kind < static_cast<int>(kOrderNames.size()) && kOrderNames[kind] != words_[3])
            ++kind;
        if (kind == static_cast<int>(kOrderNames.size()))
            return Fail("unknown order '" + std::string(words_[3]) + "'");
        Order order{static_cast<Order::Kind>(kind), static_cast<std::int8_t>(*color)};
        if (HasValue(order.kind)) {
            int value = 0;
            // 127 is the largest number an `int8_t` holds. Whether the number makes sense for the
            // order is left to `Apply`.
            if (words_.size() != 5 || !Number(words_[4], value) || value > 127)
                return Fail(std::string(words_[3]) + " needs one number");
            order.value = static_cast<std::int8_t>(value);
        } else if (words_.size() != 4) {
            return Fail(std::string(words_[3]) + " takes no number");
        }
        const Outcome outcome = Apply(state_, record_.config.rule(), order);
        if (!outcome.accepted())
            return Fail("the rules refuse " + OrderText(order) + " of " +
                        std::string(kColorLabel[*color]) + " at turn " + std::to_string(turn) +
                        ": " + std::string(RefusalText(outcome.refusal)));
        record_.orders.push_back(RecordedOrder{order, turn, line_});
        // Replaced by each order, so `TurnLine` learns whether the latest one ended the turn. It
        // needs the state after `Apply`.
        endsTurn_ = EndsTurn(order, state_);
        return true;
    }

    /// The text hash of everything before the current line.
    bool CheckTextHash(std::string_view word) {
        std::uint64_t written = 0;
        if (!HexNumber(word, written)) return Fail("bad text hash");
        // Adds only the bytes since the last check. If the head ends at byte 300 and the turn line
        // starts at 420, this hashes 300 to 419; the turn line itself falls into the next stretch,
        // beginning at 420. The writer likewise takes its hash before adding the line that carries
        // it.
        const std::uint64_t actual =
            Fnv(hashBefore_, text_.substr(hashedTo_, lineStart_ - hashedTo_));
        hashBefore_ = actual;
        hashedTo_ = lineStart_;
        if (written != actual) return Fail("text hash mismatch: the record was changed");
        return true;
    }

    // Closes a turn once its number, its last order, the replayed state and the text all agree;
    // nothing is added to `turns` before that.
    bool TurnLine() {
        const std::size_t done = record_.turns.size();
        MatchRecord::Turn t;
        std::size_t number = 0;
        if (words_.size() != 5 || !Number(words_[1], number) || !HexNumber(words_[2], t.hash) ||
            !Number(words_[3], t.choiceDrawn))
            return Fail("a turn line needs: turn <n> <state hash> <draws> <text hash>");
        // The numbers run on from 1 with no gap: with two turns closed, only 3 is accepted.
        if (number != done + 1)
            return Fail("turn " + std::string(words_[1]) + " where turn " +
                        std::to_string(done + 1) + " ends");
        if (!endsTurn_)
            return Fail("turn " + std::to_string(number) + " ends before its last order");
        if (t.hash != state_.Hash())
            return Fail("state hash mismatch at the end of turn " + std::to_string(number));
        if (!CheckTextHash(words_[4])) return false;
        // A running total over the whole match, not the orders of this turn alone; `RebuildState`
        // relies on that.
        t.orders = record_.orders.size();
        t.line = line_;
        record_.turns.push_back(t);
        // A resumed writer continues from this byte, so it moves on only past a line that passed
        // every check.
        record_.wholeBytes = offset_;
        // A second turn line with no order in between is refused because of this.
        endsTurn_ = false;
        return true;
    }

    bool EndLine() {
        if (words_.size() != 2) return Fail("the end line needs: end <text hash>");
        if (state_.over == 0) return Fail("end line before the match is over");
        // Every order must belong to a closed turn, so the last turn's running total has to equal
        // the number of orders read.
        if (!record_.orders.empty() &&
            (record_.turns.empty() || record_.turns.back().orders != record_.orders.size()))
            return Fail("end line in the middle of a turn");
        if (!CheckTextHash(words_[1])) return false;
        record_.finished = true;
        record_.wholeBytes = offset_;
        return true;
    }

    std::string_view text_;
    RecordRead mode_;
    RecordError& error_;
    MatchRecord record_;
    MatchState state_;
    // Views of the current line's words, replaced with each line read.
    std::vector<std::string_view> words_;
    // Where the next unread line starts.
    std::size_t offset_ = 0;
    std::size_t lineStart_ = 0;
    // The text before this byte is already part of `hashBefore_`; the two must change together.
    std::size_t hashedTo_ = 0;
    std::uint64_t hashBefore_ = kFnvBasis;
    int line_ = 0;
    bool failed_ = false;
    bool headDone_ = false;
    bool endsTurn_ = false;
};

}  // namespace

// Bit c of each mask stands for colour c. Players human, ai, none, ai give `inPlay` 1011 in binary
// (11) and `human` 0001 (1).
MatchState MatchRecord::StartState() const {
    std::uint8_t inPlay = 0;
    std::uint8_t human = 0;
    for (PlayerColor c = 0; c < kColors; ++c) {
        if (config.player[c] != PlayerType::None)
            inPlay = static_cast<std::uint8_t>(inPlay | 1u << c);
        if (config.player[c] == PlayerType::Human)
            human = static_cast<std::uint8_t>(human | 1u << c);
    }
    return MatchState::Start(inPlay, human);
}

std::vector<int> MatchRecord::Rolls() const {
    std::vector<int> rolls;
    for (const RecordedOrder& o : orders) {
        if (o.order.kind == Order::Roll) rolls.push_back(o.order.value);
    }
    return rolls;
}

bool EndsTurn(const Order& order, const MatchState& after) {
    // Tested before the stage, because the match may already be waiting for a roll when such an
    // order arrives, and that would look like the end of a turn.
    if (HandsOver(order.kind)) return false;
    return after.stage == GameStage::STAGE_START || after.stage == GameStage::STAGE_ROLL ||
           after.stage == GameStage::STAGE_GAMEOVER;
}

std::optional<MatchRecord> ReadRecord(std::string_view text, RecordRead mode, RecordError& error,
                                      MatchState* state) {
    return Reader(text, mode, error).Read(state);
}

MatchState RebuildState(const MatchRecord& record, std::size_t turnCount) {
    MatchState s = record.StartState();
    // `orders` is a running total, so with totals 5 and 9 a `turnCount` of 2 replays 9 orders.
    // Zero is handled apart because it has no entry in `turns`; any other count needs a record
    // with at least one turn.
    const std::size_t count =
        turnCount == 0 ? 0 : record.turns[std::min(turnCount, record.turns.size()) - 1].orders;
    for (std::size_t i = 0; i < count; ++i)
        (void)Apply(s, record.config.rule(), record.orders[i].order);
    return s;
}

// Draws the numbers again instead of setting a position, so the dice source's own memory advances
// with the stream. `dice` has to draw from `diceRandom`, which is reseeded in place.
bool RestoreDice(const MatchRecord& record, std::size_t rolls, RollDice& dice,
                 platform::SeededRandom& diceRandom) {
    diceRandom = platform::SeededRandom(record.seed);
    dice.scripted.assign(record.scripted.begin(), record.scripted.end());
    dice.oldDiceNumber = record.oldDiceNumber;
    dice.oldPointer = record.oldPointer;
    std::size_t seen = 0;
    for (const RecordedOrder& o : record.orders) {
        // Tested before drawing, so that no number beyond `rolls` is taken from the stream.
        if (seen == rolls) break;
        if (o.order.kind != Order::Roll) continue;
        // On a mismatch the dice stay partly advanced, so the caller must not go on with them.
        if (dice.Number() != o.order.value) return false;
        ++seen;
    }
    // Also false when the record holds fewer rolls than were asked for.
    return seen == rolls;
}

std::string HashHex(std::uint64_t v) {
    // Sixteen digits and the terminating zero. The format pads with zeros, giving the fixed width
    // `HexNumber` demands.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

std::string OrderText(const Order& order) {
    std::string t(kOrderNames[order.kind]);
    if (HasValue(order.kind)) Add(t, static_cast<std::uint64_t>(order.value));
    return t;
}

RecordWriter::RecordWriter(Sink sink, const GameRule& config, std::uint64_t seed,
                           const RollDice& dice, RecordSource source)
    : sink_(std::move(sink)), textHash_(kFnvBasis) {
    // The head goes straight to the sink, not through `pending_`, but still counts in the text
    // hash.
    const std::string head = Head(config, seed, dice, source);
    textHash_ = Fnv(textHash_, head);
    sink_(head);
}

// Takes up the hash at `wholeBytes`, leaving out any unfinished turn after it. The stored text
// must end at that byte before new chunks are appended, or the hashes that follow will not match.
RecordWriter::RecordWriter(Sink sink, const MatchRecord& record, std::string_view text)
    : sink_(std::move(sink)),
      textHash_(Fnv(kFnvBasis, text.substr(0, record.wholeBytes))),
      turns_(static_cast<int>(record.turns.size())),
      finished_(record.finished) {}

// The hash moves on at once, although the sink gets the text later.
void RecordWriter::Write(std::string_view text) {
    pending_ += text;
    textHash_ = Fnv(textHash_, text);
}

void RecordWriter::Passed(const Order& order, const MatchState& after, std::uint64_t choiceDrawn) {
    if (finished_) return;
    std::string line = "o";
    // `turns_` is still the number of closed turns here, matching what `OrderLine` expects.
    Add(line, static_cast<std::uint64_t>(turns_));
    Add(line, kColorLabel[order.color]);
    Add(line, OrderText(order));
    line += '\n';
    Write(line);
    // The order stays in `pending_` until its turn ends, so the sink never gets part of a turn
    // from here.
    if (!EndsTurn(order, after)) return;
    ++turns_;
    line = "turn";
    Add(line, static_cast<std::uint64_t>(turns_));
    Add(line, HashHex(after.Hash()));
    Add(line, choiceDrawn);
    // Read before `Write` adds this line, so the hash covers everything up to the line but not the
    // line itself.
    Add(line, HashHex(textHash_));
    line += '\n';
    Write(line);
    sink_(pending_);
    pending_.clear();
}

// A second call does nothing, and `Passed` ignores further orders once the end line is written.
void RecordWriter::Finish() {
    if (finished_) return;
    finished_ = true;
    std::string line = "end";
    Add(line, HashHex(textHash_));
    line += '\n';
    Write(line);
    sink_(pending_);
    pending_.clear();
}

}  // namespace skyrace::core
