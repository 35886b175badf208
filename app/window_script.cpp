/*
 * Turns the text of an input script into a list of checked commands, stopping at the first bad
 * line. LoadScript reads the file and passes its text to ParseScript, which hands each line that
 * has a command to ParseLine. ParseLine finds the command's row in kSyntax, takes the numbers and
 * text that row asks for, and lets CheckRanges judge the values. Errors travel back as strings,
 * empty for success, and the callers put the line number and then the file name in front.
 */
#include "app/window_script.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace skyrace::app {

namespace {

using Kind = ScriptCommand::Kind;

/// What a command takes: its name, its kind, how many numbers, and whether the rest of the line
/// is a text argument.
struct Syntax {
    std::string_view name;
    Kind kind;
    int numbers;
    bool text;
    std::string_view usage;
};

// A new command needs a row here and a Kind, and its name in the list that ParseLine's "unknown
// command" message spells out by hand.
constexpr Syntax kSyntax[] = {
    {"wait", Kind::Wait, 1, false, "wait MS"},
    {"await", Kind::Await, 0, true, "await TEXT"},
    {"tap", Kind::Tap, 2, false, "tap X Y"},
    {"drag", Kind::Drag, 5, false, "drag X1 Y1 X2 Y2 MS"},
    {"pinch", Kind::Pinch, 4, false, "pinch CX CY RATIO MS"},
    {"twist", Kind::Twist, 4, false, "twist CX CY DEGREES MS"},
    {"wheel", Kind::Wheel, 1, false, "wheel N"},
    {"key", Kind::Key, 0, true, "key NAME"},
    {"click", Kind::Click, 0, true, "click NAME"},
    {"tapcell", Kind::TapCell, 1, false, "tapcell N"},
    {"shot", Kind::Shot, 0, true, "shot FILE"},
    {"tree", Kind::Tree, 0, false, "tree"},
    {"quit", Kind::Quit, 0, false, "quit"},
};

std::string_view Trim(std::string_view s) {
    // The carriage return counts as space so that lines ending in CR LF parse like the others.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

/// The next word of `s` (split at spaces and tabs), removed from it.
std::string_view NextWord(std::string_view& s) {
    s = Trim(s);
    std::size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t')
        ++end;
    const std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

bool ParseNumber(std::string_view word, float& value) {
    if (word.empty() || word.front() == '+') return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so "12px" fails; from_chars accepts "inf" and "nan", which
    // isfinite turns away.
    return ec == std::errc{} && end == word.data() + word.size() && std::isfinite(value);
}

/// Checks the ranges of a parsed command's numbers; "" or the reason.
std::string CheckRanges(const ScriptCommand& c) {
    const auto& n = c.numbers;
    const auto whole = [](float v) { return v == std::floor(v); };
    switch (c.kind) {
        case Kind::Wait:
        case Kind::Drag:
        case Kind::Pinch:
        case Kind::Twist:
            // MS is the last number of these four kinds, so back() finds it whatever their count;
            // ParseLine has already filled the list.
            if (n.back() < 0.0f || !whole(n.back())) {
                return "MS must be a whole number of milliseconds, 0 or more";
            }
            break;
        case Kind::TapCell:
            if (!whole(n[0]) || n[0] < 0.0f || n[0] > 83.0f) return "the cell must be 0..83";
            break;
        default:
            break;
    }
    // Stands outside the switch because Pinch shares the MS case above; n[2] is RATIO in "pinch CX
    // CY RATIO MS".
    if (c.kind == Kind::Pinch && n[2] <= 0.0f) return "RATIO must be more than 0";
    return {};
}

std::string ParseLine(std::string_view line, ScriptCommand& c) {
    std::string_view rest = line;
    const std::string_view name = NextWord(rest);
    const Syntax* syntax = nullptr;
    for (const Syntax& s : kSyntax) {
        if (s.name == name) syntax = &s;
    }
    if (syntax == nullptr) {
        return "unknown command '" + std::string(name) +
               "' (wait, await, tap, drag, pinch, twist, wheel, key, click, tapcell, shot, tree, "
               "quit)";
    }
    c.kind = syntax->kind;
    const std::string usage = "usage: " + std::string(syntax->usage);
    for (int i = 0; i < syntax->numbers; ++i) {
        const std::string_view word = NextWord(rest);
        float value = 0.0f;
        if (word.empty()) return "too few arguments; " + usage;
        if (!ParseNumber(word, value)) return "not a number: '" + std::string(word) + "'; " + usage;
        c.numbers.push_back(value);
    }
    rest = Trim(rest);
    if (syntax->text) {
        if (rest.empty()) return "missing argument; " + usage;
        // The rest is kept whole, inner spaces included, and copied, since the views point into a
        // buffer that LoadScript does not keep.
        c.text = std::string(rest);
    } else if (!rest.empty()) {
        return "too many arguments; " + usage;
    }
    if (c.kind == Kind::Key && !platform::KeyFromName(c.text, c.key)) {
        std::string names;
        for (const platform::KeyName& k : platform::kKeyNames) {
            names += names.empty() ? "" : ", ";
            names += k.name;
        }
        return "unknown key '" + c.text + "' (keys: " + names + ")";
    }
    return CheckRanges(c);
}

}  // namespace

std::string ParseScript(std::string_view text, std::vector<ScriptCommand>& commands) {
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number matches the file.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; then everything left is removed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A '#' cuts the line wherever it stands, so a text argument cannot contain one: "click
        // a#b" becomes "click a".
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        line = Trim(line);
        if (line.empty()) continue;
        ScriptCommand c;
        c.line = number;
        if (std::string why = ParseLine(line, c); !why.empty()) {
            return std::to_string(number) + ": " + why;
        }
        commands.push_back(std::move(c));
    }
    return {};
}

std::string LoadScript(const std::string& file, std::vector<ScriptCommand>& commands) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "skyrace: cannot read " + file + ": " + std::strerror(errno);
    std::ostringstream text;
    text << in.rdbuf();
    if (std::string why = ParseScript(text.str(), commands); !why.empty()) {
        // ParseScript's message begins with the line number, giving for example "skyrace: FILE:7:
        // ...".
        return "skyrace: " + file + ":" + why;
    }
    return {};
}

}  // namespace skyrace::app
