// The developer tools without a window: the screen kinds and the pictures' names, the counters
// as stored, the merge of the two captures into one transparent picture and the frame-rate
// readout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_preferences.hpp"
#include "tools/camera_image.hpp"
#include "tools/screen_capture.hpp"
#include "tools/show_fps.hpp"

namespace skyrace::tools {
namespace {

using platform::Key;

// One screen size with the kind it must map to. firstPicture is the whole file name of picture 0,
// so it also pins the mark that ends the prefix, "+" for one kind and "-" for the others.
struct KindCase {
    const char* name;
    int width;
    int height;
    ScreenType type;
    const char* firstPicture;
};

class ScreenKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(ScreenKind, NamesPicturesAfterTheScreen) {
    const KindCase& c = GetParam();
    EXPECT_EQ(ScreenTypeOf(c.width, c.height), c.type);
    EXPECT_EQ(std::string(PicturePrefix(c.type)) + "0.png", c.firstPicture);
}

// The closing lambda turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ScreenKind,
    ::testing::Values(
        KindCase{"Phone6PlusPortrait", 1242, 2208, ScreenType::iPhone6Plus, "i6+0.png"},
        KindCase{"Phone6PlusLandscape", 2208, 1242, ScreenType::iPhone6Plus, "i6+0.png"},
        KindCase{"Phone4Landscape", 960, 640, ScreenType::iPhone4, "i4-0.png"},
        KindCase{"TabletPortrait", 2048, 2732, ScreenType::iPadPro, "iPad-0.png"},
        // Landscape kinds go by the height: 2048 wide is not a tablet.
        KindCase{"WideOf2048IsMac", 2048, 1536, ScreenType::mac, "Mac-0.png"},
        KindCase{"Square", 512, 512, ScreenType::Icon, "Icon-0.png"},
        KindCase{"Desktop", 1280, 720, ScreenType::mac, "Mac-0.png"}),
    [](const auto& info) { return std::string(info.param.name); });

/// Tools on in-memory preferences whose writer only records the names it was given.
class ToolsFixture : public ::testing::Test {
  protected:
    // Members are built in the order they are declared, so these three come before context, which
    // is built from prefs and whose callbacks append to the two lists.
    platform::MemoryPreferences prefs;
    std::vector<std::string> written;
    std::vector<std::string> events;
    ToolContext context{prefs, "pictures",
                        [this](const platform::Image&, const std::string& path, std::string*) {
                            // The pixels are dropped and success is always reported, so the tests
                            // using this fixture check names and counters, never what a picture
                            // file holds.
                            written.push_back(path);
                            return true;
                        },
                        [this](std::string_view line) { events.emplace_back(line); }};

    [[nodiscard]] std::string Picture(const char* name) const {
        return (std::filesystem::path("pictures") / name).string();
    }
};

// The count runs 0, 1, 2 over two captures, goes back to 0 on Q, and one more capture leaves 1.
// That final 1 is what must be stored.
TEST_F(ToolsFixture, ScreenshotsCountOnAndResetReplacesPictureZero) {
    prefs.SetInt("ScreenCapture-iPhone6Plus", -4);  // damaged: reads as 0
    const Key c[] = {Key::C};
    const Key reset[] = {Key::Q};
    const platform::Image frame(2, 2);
    {
        // The inner scope ends the tools' lives before the checks below, because the counter is
        // stored only when the running tool is destroyed.
        ScreenCapture capture(context);
        ASSERT_TRUE(capture.Start({1242, 2208}));
        ScreenCapture second(context);
        EXPECT_FALSE(second.Start({1242, 2208})) << "one instance at a time";
        // An instance whose Start was refused must also ignore the capture key, or one key press
        // would give two pictures.
        EXPECT_FALSE(second.Update(c, {1242, 2208}));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(capture.Update(c, {1242, 2208}));
            capture.Save(frame);
        }
        // Q changes the numbering without asking for a picture, so Update returns false here.
        EXPECT_FALSE(capture.Update(reset, {1242, 2208}));
        ASSERT_TRUE(capture.Update(c, {1242, 2208}));
        capture.Save(frame);
        // The damaged value is corrected only in the running count; the stored one stays untouched
        // while the tool lives.
        EXPECT_EQ(prefs.GetInt("ScreenCapture-iPhone6Plus"), -4) << "stored when the app ends";
    }
    EXPECT_EQ(written, (std::vector<std::string>{Picture("i6+0.png"), Picture("i6+1.png"),
                                                 Picture("i6+0.png")}));
    EXPECT_EQ(prefs.GetInt("ScreenCapture-iPhone6Plus"), 1);
    EXPECT_GE(prefs.flushCount(), 1);
    EXPECT_EQ(events.back(), "pref ScreenCapture-iPhone6Plus 1");
    EXPECT_EQ(ScreenCapture::share, nullptr);
}

TEST_F(ToolsFixture, CameraCapturesMergeTheTwoRendersAndKeepTheirCount) {
    prefs.SetInt("Capture-", 7);
    std::vector<glm::vec4> backgrounds;
    {
        // Left pixel: the empty background; right pixel: an opaque scene colour.
        CameraImage camera(context, [&](glm::vec4 background) {
            // Records the order of the renders as well as their colours: black has to come first,
            // since the merge takes the black render as its first argument.
            backgrounds.push_back(background);
            platform::Image view(2, 1, background);
            // This pixel is the same over both backgrounds, so its alpha is 0.2 + 1 - 0.2 = 1. The
            // left pixel follows the background, which gives 0 + 1 - 1 = 0.
            view.Set(1, 0, {0.2f, 0.4f, 0.6f, 1.0f});
            return view;
        });
        const Key s[] = {Key::S};
        ASSERT_TRUE(camera.Update(s));
        EXPECT_TRUE(camera.Capture());
        // Merges in memory without writing a file or moving the count, which is why one name and a
        // count of 8 are expected below. It renders twice more, so only the first two backgrounds
        // are compared.
        const platform::Image merged = zzTransparencyCapture::captureScreenshot();
        EXPECT_EQ(merged.At(0, 0), glm::vec4(0.0f));
        const glm::vec4 scene = merged.At(1, 0);
        EXPECT_NEAR(scene.a, 1.0f, 0.01f);
        EXPECT_NEAR(scene.g, 0.4f, 0.01f);
    }
    ASSERT_GE(backgrounds.size(), 2u);
    EXPECT_EQ(backgrounds[0], glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(backgrounds[1], glm::vec4(1.0f));
    EXPECT_EQ(written, std::vector<std::string>{Picture("Capture-7.png")});
    EXPECT_EQ(prefs.GetInt("Capture-"), 8);
    EXPECT_FALSE(zzTransparencyCapture::lCamera) << "the camera goes with the tool";
}

// One pixel as rendered over black and over white, and the colour with alpha that must be
// recovered from the pair.
struct ColourCase {
    const char* name;
    glm::vec4 black;
    glm::vec4 white;
    glm::vec4 expected;
};

class SeenTwice : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SeenTwice, GivesTheColourBehindThePixel) {
    const ColourCase& c = GetParam();
    const glm::vec4 got = zzTransparencyCapture::getColor(c.black, c.white);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], c.expected[i], 1e-5f) << "channel " << i;
}

// HalfSeeThrough worked through: the reds give alpha 0.25 + 1 - 0.75 = 0.5, and dividing the black
// render's 0.25, 0.1, 0.2 by 0.5 gives 0.5, 0.2, 0.4.
INSTANTIATE_TEST_SUITE_P(Pixels, SeenTwice,
                         ::testing::Values(ColourCase{"Opaque",
                                                      {0.2f, 0.4f, 0.6f, 1.0f},
                                                      {0.2f, 0.4f, 0.6f, 1.0f},
                                                      {0.2f, 0.4f, 0.6f, 1.0f}},
                                           ColourCase{"Background",
                                                      {0.0f, 0.0f, 0.0f, 1.0f},
                                                      {1.0f, 1.0f, 1.0f, 1.0f},
                                                      glm::vec4(0.0f)},
                                           ColourCase{"HalfSeeThrough",
                                                      {0.25f, 0.1f, 0.2f, 1.0f},
                                                      {0.75f, 0.6f, 0.7f, 1.0f},
                                                      {0.5f, 0.2f, 0.4f, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The white pixel has alpha 0 but white colour channels, which tells the two paths apart: running
// it through getColor would give all zeros, while skipping it keeps 1, 1, 1, 0.
TEST(TransparencyMerge, LeavesPixelsThatAreTransparentBlackInBothAsTheWhiteRender) {
    platform::Image black(1, 1, glm::vec4(0.0f));
    platform::Image white(1, 1, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_EQ(zzTransparencyCapture::capture(black, white).At(0, 0), white.At(0, 0));
}

// A steady frame rate with the exact label text, two decimals included, and the label colour it
// must produce.
struct RateCase {
    const char* name;
    float fps;
    const char* text;
    glm::vec4 colour;
};

class FrameRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameRate, ShowsTheMeanRateEveryHalfSecondInItsColour) {
    const RateCase& c = GetParam();
    platform::Node node;
    auto& label = node.AddBehaviour<platform::UILabel>();
    ShowFPS fps(label);
    int frames = 0;
    // The label stays empty until the first interval is over. The cap of 1000 frames makes a
    // readout that never writes fail instead of hanging the test.
    while (label.text.empty() && frames < 1000) {
        fps.Update(1.0f / c.fps);
        ++frames;
    }
    EXPECT_EQ(label.text, c.text);
    EXPECT_EQ(label.colour, c.colour);
    // At 8 frames a second, four steps of 0.125 s make the half second. One frame of slack covers
    // rates whose step doesn't add up to 0.5 exactly.
    EXPECT_NEAR(static_cast<float>(frames) / c.fps, 0.5f, 1.0f / c.fps) << "after half a second";
    // Both counters must start over once the text is written, so that the next mean covers only
    // its own interval.
    EXPECT_EQ(fps.frames, 0);
    EXPECT_FLOAT_EQ(fps.timeleft, fps.updateInterval);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FrameRate,
    ::testing::Values(RateCase{"Slow", 8.0f, "8.00 FPS", {1, 0, 0, 1}},
                      RateCase{"Middling", 25.0f, "25.00 FPS", {1.0f, 0.92f, 0.016f, 1.0f}},
                      RateCase{"Smooth", 60.0f, "60.00 FPS", {0, 1, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the edges: 10 already belongs to the middle band and 30 to the top one, while 9.99 is still
// in the lowest.
TEST(FrameRate, ColourBands) {
    EXPECT_EQ(FpsColour(9.99f), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(FpsColour(10.0f), FpsColour(29.9f));
    EXPECT_NE(FpsColour(10.0f), FpsColour(9.99f));
    EXPECT_EQ(FpsColour(30.0f), glm::vec4(0, 1, 0, 1));
}

}  // namespace
}  // namespace skyrace::tools
