// The device bridge's app-wide settings in the real window, on the recording binding: a frame
// rate asked for shortens the interactive loop's frame while script steps stay 1/30 s, and the
// tablet-layout flag the menu scene sets from the window's shape lays out the setup menu, the
// rule editor and the match HUD (played by a script from the main menu into a match).
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "device/recording_device.hpp"
#include "platform/memory_preferences.hpp"
#include "tests/render/render_fixture.hpp"

namespace skyrace::render_test {
namespace {

TEST(DeviceWindow, AFrameRateOfSixtyShortensTheLoopsFrameButNotAScriptStep) {
    platform::MemoryPreferences prefs;
    app::BoardWindowOptions o = TestWindow(0);
    o.width = 64;
    o.height = 36;
    o.prefs = &prefs;
    o.device.recording = true;
    auto window = app::BoardWindow::Open(o);
    ASSERT_NE(window, nullptr) << "no offscreen GL window";
    EXPECT_EQ(window->frameStep(), 1'000'000 / 30);
    window->device()->TargetFrameRate(60);
    EXPECT_EQ(window->frameStep(), 1'000'000 / 60);
    auto& binding = dynamic_cast<device::RecordingDevice&>(window->device()->device());
    EXPECT_EQ(binding.record.Count("TargetFrameRate 60"), 1);
    const device::UtcSeconds before = binding.UtcNow();
    platform::ScriptedInput input;
    for (int i = 0; i < 30; ++i) {
        input.BeginFrame();
        window->Step(input);
    }
    EXPECT_EQ(binding.UtcNow() - before, 1) << "thirty script steps are one second";
}

/// One widget's rectangle as `tree` prints it, in pixels.
struct Rect {
    float x, y, width, height;
};

/// The rectangle of the first `ui PATH` line of `tree`.
std::optional<Rect> Widget(const std::vector<std::string>& tree, const std::string& path) {
    for (const std::string& l : tree) {
        if (l.rfind("ui " + path + " ", 0) != 0) continue;
        std::istringstream in(l.substr(path.size() + 4));
        Rect r{};
        in >> r.x >> r.y >> r.width >> r.height;
        return r;
    }
    return std::nullopt;
}

struct LayoutCase {
    const char* name;
    int width, height;
    // Layout units across the window: the menus' and the HUD's.
    float menuUnits, hudUnits;
    // The setup menu's and the rule editor's box width in layout units.
    float setupBox, ruleBox;
    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }
};

class TabletLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TabletLayout, TheMenusBoxesAndTheHudFollowTheWindowsShape) {
    const LayoutCase& c = GetParam();
    platform::MemoryPreferences prefs;
    prefs.SetInt("Initialization", 1);
    std::vector<std::string> lines;
    app::BoardWindowOptions o = TestWindow(0);
    o.width = c.width;
    o.height = c.height;
    o.prefs = &prefs;
    o.menus = true;
    o.seed = 1;
    o.device.recording = true;
    o.events = [&](std::string_view l) { lines.emplace_back(l); };
    auto window = app::BoardWindow::Open(o);
    ASSERT_NE(window, nullptr) << "no offscreen GL window";
    const std::string script =
        "await panel MainMenu up\nclick SinglePlayButton\nawait panel SinglePlayMenu up\n"
        "wait 300\ntree\nclick SingleShowRule\nawait panel GameRuleMenu up\nwait 300\ntree\n"
        "click RuleCancel\nawait panel SinglePlayMenu up\nwait 300\nclick SingleStart\n"
        "await scene NormalGame\nwait 100\ntree\n";
    const PlayedScript played = PlayScript(*window, script, lines);
    ASSERT_EQ(played.status, 0);
    const std::vector<std::string>& tree = played.out;

    const float menuScale = static_cast<float>(c.width) / c.menuUnits;
    for (const auto& [path, units] : {std::pair{"SinglePlayMenu/Frame", c.setupBox},
                                      std::pair{"GameRuleMenu/Frame", c.ruleBox}}) {
        const std::optional<Rect> box = Widget(tree, path);
        ASSERT_TRUE(box.has_value()) << path;
        EXPECT_NEAR(box->width, units * menuScale, 1.0f) << path;
        EXPECT_GE(box->x, 0.0f) << path << " inside the window";
        EXPECT_LE(box->x + box->width, static_cast<float>(c.width)) << path;
    }
    // The pause button is 220 units wide.
    const std::optional<Rect> pause = Widget(tree, "bottomBar/Pause");
    ASSERT_TRUE(pause.has_value());
    EXPECT_NEAR(pause->width, 220.0f * static_cast<float>(c.width) / c.hudUnits, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TabletLayout,
                         ::testing::Values(
                             // A 3:4 tablet: 1280 units across; the boxes keep their design size.
                             LayoutCase{"Tablet", 384, 512, 1280.0f, 1280.0f, 1160.0f, 1200.0f},
                             // A 9:16 phone: 720 units across; the boxes shrink to 700 units.
                             LayoutCase{"Phone", 270, 480, 720.0f, 720.0f, 700.0f, 700.0f},
                             // Wider than 16:9: the HUD keeps 720 units across the height.
                             LayoutCase{"Wide", 504, 216, 1280.0f, 1680.0f, 1160.0f, 1200.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::render_test
