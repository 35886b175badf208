#pragma once
// Runs the real program's window on an input script (offscreen, on the virtual clock, on a small
// picture so that drawing every frame stays cheap), with its event lines on standard output and
// its standard error kept in a file of the scratch folder.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::test_support {

struct ScriptRun {
    int status = 0;
    std::string out;
    std::string err;
};

/// `skyrace --events --size 96x54 --data-dir DIR/data ARGS --script DIR/script.txt` (without the
/// `--size` when ARGS give one), with the environment settings `env` ("NAME=value ..." or "").
/// The device services are the recording binding (a network reachable, consent given, outside
/// the European Union) unless `env` says otherwise, so no run depends on the machine's network
/// or opens a browser.
inline ScriptRun RunWindowScript(const ScratchDir& dir, const std::string& script,
                                 const std::string& args, const std::string& env = {}) {
    const std::string file = (dir / "script.txt").string();
    std::ofstream(file) << script;
    ScriptRun r;
    r.out = RunShell("cd '" + dir.path().string() + "' && env SDL_VIDEODRIVER=offscreen " +
                         "SDL_AUDIODRIVER=dummy SKYRACE_DEVICE=recording " + env +
                         " timeout 600 '" SKYRACE_BINARY "' --events" +
                         (args.find("--size") == std::string::npos ? " --size 96x54" : "") +
                         " --data-dir '" + (dir / "data").string() + "' " + args + " --script '" +
                         file + "' 2>'" + (dir / "err.txt").string() + "'",
                     &r.status);
    std::ifstream in(dir / "err.txt");
    std::stringstream err;
    err << in.rdbuf();
    r.err = err.str();
    return r;
}

/// A script's first run's language choice, English, up to the main menu.
inline constexpr const char* kPickEnglish =
    "await panel LanguageMenu up\nclick EnglishButton\nawait scene MainMenu\n"
    "await panel MainMenu up\n";

/// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

/// The lines a window's match and the headless match share for the same seed and decisions.
inline std::vector<std::string> Decisions(const std::string& text) {
    std::vector<std::string> kept;
    for (const std::string& l : Lines(text)) {
        for (const char* kind : {"roll ", "touch ", "win ", "gameover", "hash "}) {
            if (l.rfind(kind, 0) == 0) kept.push_back(l);
        }
    }
    return kept;
}

/// A script that plays the first `count` piece choices of the person (colour `colour`) of a
/// headless run's output (every one when `count` is negative): each awaits the choice and taps
/// the cell the headless person touched; Return takes the whole stack when a how-many choice
/// waits, as the headless person does.
inline std::string PersonTaps(const std::string& headless, const std::string& colour,
                              int count = -1) {
    const std::string touch = "touch " + colour + " ";
    std::string script;
    bool selecting = false;
    for (const std::string& l : Lines(headless)) {
        if (count == 0) break;
        if (l == "message Select") {
            script += "await message Select\n";
            selecting = true;
        } else if (selecting && l.rfind(touch, 0) == 0) {
            script += "tapcell " + l.substr(touch.size()) + "\nkey Return\n";
            selecting = false;
            --count;
        }
    }
    return script;
}

/// The part of `text` before its `n`-th line `line` (1 for the first; all of it when there are
/// fewer).
inline std::string BeforeNth(const std::string& text, const std::string& line, int n) {
    std::size_t at = 0;
    for (const std::string& l : Lines(text)) {
        if (l == line && --n == 0) return text.substr(0, at);
        at += l.size() + 1;
    }
    return text;
}

}  // namespace skyrace::test_support
