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
inline ScriptRun RunWindowScript(const ScratchDir& dir, const std::string& script,
                                 const std::string& args, const std::string& env = {}) {
    const std::string file = (dir / "script.txt").string();
    std::ofstream(file) << script;
    ScriptRun r;
    r.out =
        RunShell("cd '" + dir.path().string() + "' && env SDL_VIDEODRIVER=offscreen " +
                     "SDL_AUDIODRIVER=dummy " + env + " timeout 600 '" SKYRACE_BINARY "' --events" +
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

/// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

}  // namespace skyrace::test_support
