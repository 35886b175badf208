/*
 * Checks how the desktop data folder is derived from XDG_DATA_HOME and HOME, and that the spdlog
 * sink puts level and text on stderr. The folder tests share a fixture with a scratch folder, an
 * environment helper and a log capture, so each can point the variables at known paths and then
 * count the logged errors. The sink test works apart from them, with the sink installed just while
 * stderr is being captured.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/desktop/data_dir.hpp"
#include "platform/desktop/spdlog_log_sink.hpp"
#include "platform/log.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::platform {
namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
  public:
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied into a string, since setenv may invalidate the pointer from
        // getenv. nullopt marks a variable that did not exist.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class DataDirTest : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;
    Environment environment;
    CapturingLogSink log;
};

TEST_F(DataDirTest, UsesXdgDataHomeAndCreatesTheFolder) {
    environment.Set("XDG_DATA_HOME", (dir / "xdg").c_str());
    EXPECT_EQ(DefaultDataDir(), dir / "xdg" / "skyrace");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg" / "skyrace"));
}

TEST_F(DataDirTest, FallsBackToHomeWhenXdgIsUnsetOrRelative) {
    environment.Set("HOME", dir.path().c_str());
    // The cast gives the braced list one element type, as a bare nullptr would not deduce to const
    // char*. None of these values may log anything.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        environment.Set("XDG_DATA_HOME", xdg);
        EXPECT_EQ(DefaultDataDir(), dir / ".local" / "share" / "skyrace");
    }
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(DataDirTest, GivesEmptyWithAnErrorWhenNoFolderCanBeMade) {
    // A regular file stands where the data home should be, so no folder can be made below it.
    std::ofstream(dir / "file") << "x";
    environment.Set("XDG_DATA_HOME", (dir / "file").c_str());
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path());
    environment.Set("XDG_DATA_HOME", nullptr);
    environment.Set("HOME", nullptr);
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST(SpdlogLogSink, WritesLevelAndTextToStderr) {
    ::testing::internal::CaptureStderr();
    {
        // The sink is uninstalled and destroyed before the captured text is read.
        SpdlogLogSink sink;
        const ScopedLogSink installed(sink);
        LogError("Command function {} called on server.", "CmdPlayerColor");
        LogInfo("Next Time To Show");
    }
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("] [error] Command function CmdPlayerColor called on server.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("] [info] Next Time To Show\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace skyrace::platform
