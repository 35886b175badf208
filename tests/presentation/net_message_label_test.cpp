// The network message line on virtual time: the five-step opening at the ends of frames, the
// timed hide that a later message does not cancel, a message of time 0 that stays, and the slot
// it connects to and leaves when removed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/frame_loop.hpp"
#include "presentation/net_message_label.hpp"
#include "tests/support/frame_rig.hpp"

namespace skyrace::presentation {
namespace {

struct Line : ::testing::Test, test_support::FrameRig {
    Line() : FrameRig("NetworkGame") {}
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            loop.Frame();
    }
    [[nodiscard]] float Width() const { return line->label().node().localScale().x; }

    NetMessageLabel::Subscriber slot;  // the hub's message slot
    std::unique_ptr<NetMessageLabel> line = std::make_unique<NetMessageLabel>(uiRoot, scheduler);
};

TEST_F(Line, OpensInFiveStepsAtTheEndsOfFramesThenSetsItsOwnScale) {
    EXPECT_FALSE(line->shown());
    line->line().SetLocalScale(glm::vec3(0.5f));
    line->ShowMessage("Green left", 0.0f);
    EXPECT_TRUE(line->shown());
    EXPECT_EQ(line->label().text, "Green left");
    std::vector<float> widths{Width()};
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        widths.push_back(Width());
    }
    EXPECT_EQ(widths.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(widths[i], 0.2f * static_cast<float>(i + 1)) << "step " << i;
    EXPECT_FLOAT_EQ(widths[5], 1.0f);
    EXPECT_EQ(line->line().localScale(), glm::vec3(1.0f)) << "set at the end of the sixth frame";
}

TEST_F(Line, ATimedHideIsNotCancelledByALaterMessageAndTimeZeroStays) {
    line->ShowMessage("connecting", 0.0f);
    Frames(300);
    EXPECT_TRUE(line->shown()) << "time 0 stays";
    line->ShowMessage("Blue left", 2.0f);
    Frames(30);  // 1 s
    line->ShowMessage("Yellow left", 5.0f);
    Frames(29);
    EXPECT_TRUE(line->shown());
    Frames(2);  // 2 s after the first timed message
    EXPECT_FALSE(line->shown()) << "the earlier hide still came";
    line->ShowMessage("Timeout", 0.0f);
    Frames(30 * 3 + 28);
    EXPECT_TRUE(line->shown());
    Frames(4);  // the second message's own hide, 5 s after it, takes the time-0 message down
    EXPECT_FALSE(line->shown());
}

TEST_F(Line, ConnectsToTheMessageSlotAndLeavesItWhenRemoved) {
    line->Connect([this](NetMessageLabel::Subscriber s) { slot = std::move(s); });
    ASSERT_TRUE(slot);
    slot("connecting", 0.0f);
    EXPECT_TRUE(line->shown());
    EXPECT_EQ(line->label().text, "connecting");
    line.reset();
    EXPECT_FALSE(slot);
    EXPECT_EQ(uiRoot.childCount(), 0u);
}

}  // namespace
}  // namespace skyrace::presentation
