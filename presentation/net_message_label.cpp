/*
 * Shows timed messages on a plate that lives in the UI tree but is driven from here. A message
 * arrives through the connected slot, makes the plate visible, restarts the opening task and,
 * unless its time is 0, schedules a hide. The slot holds a callback into this object, so it must
 * be disconnected before the object goes.
 */
#include "presentation/net_message_label.hpp"

#include "presentation/ui_components.hpp"

namespace skyrace::presentation {

namespace {

constexpr glm::vec4 kPlate{0.08f, 0.1f, 0.2f, 0.82f};

// Returns the plate's node, already hidden, so that the constructor can bind its references to the
// plate and the text in its initialiser list.
platform::Node& MakeLine(platform::Node& uiRoot) {
    auto& plate = AddWidget<platform::UIPanel>(uiRoot, "NetMessage", {0.5f, 1.0f}, {0.0f, -206.0f},
                                               {760.0f, 52.0f});
    plate.colour = kPlate;
    auto& text = AddFillingText(plate.node(), 30.0f);
    text.colour = {1.0f, 0.92f, 0.6f, 1.0f};
    plate.node().SetActive(false);
    return plate.node();
}

}  // namespace

NetMessageLabel::NetMessageLabel(platform::Node& uiRoot, platform::Scheduler& scheduler)
    : scheduler_(scheduler),
      line_(MakeLine(uiRoot)),
      lineLife_(line_.life()),
      label_(*line_.Find("Text")->GetBehaviour<platform::UILabel>()) {}

NetMessageLabel::~NetMessageLabel() {
    if (connector_) connector_({});
    opening_ = {};
    // The UI tree may have been destroyed first. The life token is tested before line_ is touched,
    // since the reference would then dangle.
    if (!lineLife_.expired() && line_.parent() != nullptr) line_.parent()->DestroyChild(line_);
}

void NetMessageLabel::Connect(Connector connector) {
    if (connector_) connector_({});
    connector_ = std::move(connector);
    if (connector_) {
        connector_(
            [this](const std::string& text, float showingTime) { ShowMessage(text, showingTime); });
    }
}

void NetMessageLabel::ShowMessage(const std::string& text, float showingTime) {
    line_.SetActive(true);
    label_.text = text;
    opening_ = scheduler_.StartOwned(Open(), line_);
    if (showingTime != 0.0f) {
        scheduler_.Delay(
            showingTime, [this] { Hidden(); }, line_);
    }
}

platform::Task NetMessageLabel::Open() {
    platform::Node& label = label_.node();
    const float step = 1.0f / timeConstant;
    label.SetLocalScale({0.0f, 1.0f, 1.0f});
    label.SetLocalScale({step, 1.0f, 1.0f});
    // The scale stands at 0.2 before the loop; i = 2 gives 0.4 and i = 5 gives 1.0, one step per
    // frame end.
    for (int i = 2; i <= timeConstant; ++i) {
        co_await platform::EndOfFrame();
        label.SetLocalScale({step * static_cast<float>(i), 1.0f, 1.0f});
    }
    co_await platform::EndOfFrame();
    line_.SetLocalScale(glm::vec3(1.0f));
}

void NetMessageLabel::Hidden() {
    line_.SetActive(false);
}

}  // namespace skyrace::presentation
