// The first visible board, drawn offscreen: colours where the pieces and cells are, darkness of
// the dark themes, stacks that stand taller than single pieces, and the screenshot command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "core/board.hpp"
#include "platform/gl/png.hpp"
#include "tests/render/render_fixture.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::render_test {
namespace {

using presentation::BoardScene;

/// A point on the side of a piece that faces the camera, between its white stripe and its top.
glm::vec3 PieceSide(const platform::Node& piece, const platform::Camera& camera) {
    const glm::vec3 p = piece.WorldPosition();
    glm::vec3 toCamera = camera.node().WorldPosition() - p;
    toCamera.y = 0.0f;
    return p + glm::normalize(toCamera) * 0.36f + glm::vec3(0.0f, -0.015f, 0.0f);
}

struct PieceCase {
    const char* name;
    int theme;
    int colour;
    int piece;  // a single piece: on the track, home column or take-off cell, or in the airport
};

class PieceColour : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceColour, ThePixelOnAPieceHasItsColour) {
    const PieceCase& c = GetParam();
    DrawnBoard& b = Board(c.theme);
    ASSERT_NE(b.window, nullptr);
    const glm::vec3 px =
        b.AtWorld(PieceSide(b.window->scene().Piece(c.colour, c.piece), b.window->scene().camera));
    EXPECT_TRUE(Dominant(px, c.colour)) << "pixel " << px.r << " " << px.g << " " << px.b;
}

INSTANTIATE_TEST_SUITE_P(Themes, PieceColour,
                         ::testing::Values(PieceCase{"RedHomeColumnLight", 0, 0, 2},
                                           PieceCase{"GreenAirportLight", 0, 1, 3},
                                           PieceCase{"BlueTrackLight", 0, 2, 1},
                                           PieceCase{"YellowTakeOffLight", 0, 3, 0},
                                           PieceCase{"RedHomeColumnOtherScheme", 1, 0, 2},
                                           PieceCase{"BlueTakeOffOtherScheme", 1, 2, 0},
                                           PieceCase{"RedHomeColumnDarkPoint", 2, 0, 2},
                                           PieceCase{"YellowHomeColumnDarkPoint", 2, 3, 1},
                                           PieceCase{"GreenAirportDarkSpot", 3, 1, 3},
                                           PieceCase{"BlueTrackDarkSpot", 3, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

float MeanLuminance(const platform::Image& img) {
    double sum = 0.0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x)
            sum += Luminance(glm::vec3(img.At(x, y)));
    }
    return static_cast<float>(sum / (static_cast<double>(img.width) * img.height));
}

TEST(BoardRender, DarkThemesAreDarkerThanLightOnes) {
    const float light = std::min(MeanLuminance(Board(0).picture), MeanLuminance(Board(1).picture));
    const float dark = std::max(MeanLuminance(Board(2).picture), MeanLuminance(Board(3).picture));
    EXPECT_GT(light, 0.4f);
    EXPECT_LT(dark, light * 0.5f);
}

TEST(BoardRender, DarkThemesLightOnlyTheCellsThatHoldPieces) {
    // Cell 40 holds a Blue piece; cell 0 holds none. Look at each tile beside the cell's centre.
    for (int theme : {2, 3}) {
        DrawnBoard& b = Board(theme);
        const core::BoardInfo& board = b.window->scene().match->board.board;
        const auto beside = [&](int cell) {
            const glm::vec3 p = board.roads[cell].node->WorldPosition();
            return b.AtWorld(p + glm::vec3(0.0f, 0.45f, 0.6f));
        };
        EXPECT_GT(Luminance(beside(40)), 3.0f * Luminance(beside(0)) + 0.05f) << "theme " << theme;
        EXPECT_LT(Luminance(beside(0)),
                  0.5f * Luminance(Board(0).AtWorld(board.roads[0].node->WorldPosition() +
                                                    glm::vec3(0.0f, 0.45f, 0.6f))));
    }
}

/// How far above the projection of a world point the piece standing there reaches on screen,
/// in pixels: the top of the run of the piece's colour going up the screen column from it,
/// bridging the short gaps of its white stripes and emblem.
int ColouredHeightAbove(const DrawnBoard& b, glm::vec3 base, int colour) {
    // A column beside the middle, clear of the plane's white body along the piece's axis.
    const platform::Camera& camera = b.window->scene().camera;
    const glm::vec3 right = camera.node().WorldRotation() * glm::vec3(1, 0, 0);
    const glm::vec3 s = camera.WorldToScreenPoint(base + right * 0.2f);
    int top = -1;
    for (int dy = -4; dy < 160 && dy - top <= 8; ++dy) {
        if (Dominant(b.At({s.x, s.y + dy}), colour)) top = dy;
    }
    return top;
}

TEST(BoardRender, AStackOfThreeStandsTallerThanASinglePiece) {
    for (int theme : {0, 2}) {
        DrawnBoard& b = Board(theme);
        const BoardScene& scene = b.window->scene();
        // Three Green pieces on cell 12 and one Blue piece on cell 40, both on Red tiles;
        // measured from where each stands on its tile.
        const glm::vec3 stack = scene.Piece(1, 0).WorldPosition() - glm::vec3(0, 0.2f, 0);
        const glm::vec3 single = scene.Piece(2, 1).WorldPosition() - glm::vec3(0, 0.2f, 0);
        const int tall = ColouredHeightAbove(b, stack, 1);
        const int low = ColouredHeightAbove(b, single, 2);
        // Each further piece adds its side, 0.375 units of height, about 8 pixels here.
        EXPECT_GT(low, 8) << "theme " << theme;
        EXPECT_GT(tall, low + 12) << "theme " << theme << ": stack " << tall << ", single " << low;
    }
}

struct CommandCase {
    const char* name;
    std::string arguments;
    int exitCode;
    int width, height;  // of the picture written; 0 when none is
};

class ScreenshotCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ScreenshotCommand, WritesThePictureOrRefuses) {
    const CommandCase& c = GetParam();
    const test_support::ScratchDir dir;
    const std::string file = (dir / "shot.png").string();
    const std::string command = std::string(SKYRACE_BINARY) + " --screenshot '" + file + "' " +
                                c.arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    const platform::Image img = platform::gl::ReadPng(file);
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    if (c.width > 0) {
        // A real picture: the board's middle is not the background's colour.
        EXPECT_NE(glm::vec3(img.At(c.width / 2, c.height / 2)), glm::vec3(img.At(2, 2)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotCommand,
    ::testing::Values(CommandCase{"DefaultSize", "", 0, 1280, 720},
                      CommandCase{"SmallDark", "--size 320x200 --theme 2", 0, 320, 200},
                      CommandCase{"Portrait", "--size 270x480 --theme 1", 0, 270, 480},
                      CommandCase{"BadSize", "--size 320by200", 2, 0, 0},
                      CommandCase{"TinySize", "--size 4x4", 2, 0, 0},
                      CommandCase{"ThemeOutOfRange", "--theme 4", 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteFailure {
    const char* name;
    const char* limit;   // shell text run before the program
    const char* target;  // "DIR/" stands for the test's own folder
    const char* reason;  // what the system says
    bool oldPicture;     // the target already holds a picture that must survive
};

void PrintTo(const WriteFailure& c, std::ostream* os) {
    *os << c.target;
}

/// A screenshot that cannot be written completely: the program says so and leaves no file.
class ScreenshotWriteFailure : public ::testing::TestWithParam<WriteFailure> {
  protected:
    [[nodiscard]] std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    const test_support::ScratchDir dir_;
};

TEST_P(ScreenshotWriteFailure, SaysWhyAndLeavesNoPartialFile) {
    const WriteFailure& c = GetParam();
    std::string target = c.target;
    if (target.rfind("DIR/", 0) == 0) target = (dir_ / target.substr(4)).string();
    const std::string old = "an older picture";
    if (c.oldPicture) std::ofstream(target) << old;
    int status = 0;
    // Ignoring SIGXFSZ makes writes beyond the file size limit fail like writes onto a full disk.
    const std::string out =
        test_support::RunCommand("--screenshot '" + target + "' --size 320x200", &status, c.limit);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("cannot write " + target + ": " + c.reason), std::string::npos) << out;
    if (c.oldPicture) {
        EXPECT_EQ(Files(), std::set<std::string>{"shot.png"});
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    } else {
        EXPECT_EQ(Files(), std::set<std::string>{});
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotWriteFailure,
    ::testing::Values(WriteFailure{"FullDevice", "", "/dev/full", "No space left on device", false},
                      WriteFailure{"NoRoomForANewFile", "trap '' XFSZ; ulimit -f 2;",
                                   "DIR/shot.png", "File too large", false},
                      WriteFailure{"NoRoomToReplaceAFile", "trap '' XFSZ; ulimit -f 2;",
                                   "DIR/shot.png", "File too large", true},
                      WriteFailure{"MissingFolder", "", "DIR/missing/shot.png",
                                   "No such file or directory", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct TargetCase {
    const char* name;
    std::string file;       // in the test's own folder, or in its folder "ro/" when readOnly
    const char* before;     // shell text run before the program
    unsigned oldMode;       // permissions of a file already there, 0 for none
    bool readOnly;          // the folder refuses new files to the user who runs the program
    unsigned expectedMode;  // permissions of the picture written
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

/// Targets a screenshot writes as a careful user expects: any name the folder takes, the
/// permissions of a file it replaces, the usual ones of a new file.
class ScreenshotTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ScreenshotTarget, WritesThePictureWithTheRightPermissions) {
    const TargetCase& c = GetParam();
    const test_support::ScratchDir dir;
    std::filesystem::path folder = dir.path();
    std::string before = c.before;
    if (c.readOnly) {
        // Root writes into any folder: the program then runs as nobody, who may only traverse.
        if (geteuid() == 0) {
            int status = -1;
            test_support::RunShell("setpriv --reuid=65534 --regid=65534 --clear-groups true",
                                   &status);
            if (status != 0) GTEST_SKIP() << "cannot run the program as another user";
            before += " setpriv --reuid=65534 --regid=65534 --clear-groups";
            std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
        }
        folder /= "ro";
        std::filesystem::create_directory(folder);
    }
    const std::string target = (folder / c.file).string();
    if (c.oldMode != 0) {
        std::ofstream(target) << "an older picture";
        ASSERT_EQ(chmod(target.c_str(), c.oldMode), 0);
    }
    if (c.readOnly) std::filesystem::permissions(folder, std::filesystem::perms(0555));
    int status = -1;
    const std::string out =
        test_support::RunCommand("--screenshot '" + target + "' --size 64x48", &status, before);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    EXPECT_EQ(status, 0) << out;
    const platform::Image img = platform::gl::ReadPng(target);
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 48);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expectedMode);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{c.file}) << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotTarget,
    ::testing::Values(
        // 250 bytes: the longest names leave no room for a temporary name built from them.
        TargetCase{"LongestNames", std::string(246, 'n') + ".png", "", 0, false, 0644},
        TargetCase{"NewFileGetsTheUsualPermissions", "shot.png", "umask 027;", 0, false, 0640},
        TargetCase{"PrivateFileStaysPrivate", "shot.png", "", 0600, false, 0600},
        TargetCase{"SharedFileStaysShared", "shot.png", "umask 077;", 0664, false, 0664},
        // The folder takes no new file, but the user may write the file: it is written in place.
        TargetCase{"WritableFileInAReadOnlyFolder", "shot.png", "", 0666, true, 0666}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowCommand, WithoutADisplayExitsWithOneLineThatNamesTheScreenshot) {
    int status = 0;
    const std::string out = test_support::RunCommand(
        "", &status, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout -s INT 5");
    EXPECT_EQ(status, 1) << out;
    EXPECT_EQ(out.rfind("skyrace: no display", 0), 0u) << out;
    EXPECT_NE(out.find("--screenshot FILE"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    const std::string match = test_support::RunCommand(
        "--match --seed 1", &status, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(status, 1) << match;
    EXPECT_EQ(match, out);
}

TEST(WindowCommand, AnOffscreenDriverChosenByHandStillDrawsAndSaysSo) {
    int status = 0;
    // The match window runs until an interrupt closes it.
    const std::string out = test_support::RunCommand(
        "--match --seed 1 --size 64x36", &status,
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen timeout -s INT 2");
    EXPECT_EQ(status, 124) << "still running when interrupted: " << out;
    EXPECT_NE(out.find("video driver: offscreen"), std::string::npos) << out;
    EXPECT_EQ(out.find("no display found"), std::string::npos) << out;
}

}  // namespace
}  // namespace skyrace::render_test
