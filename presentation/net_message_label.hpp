#pragma once
// The network match's message line ("connecting", a device that left, "Timeout"): a plate near
// the top of the screen that opens from the middle in five steps, one at the end of each frame,
// and hides itself after the message's showing time. A hide already scheduled is not cancelled
// by a later message, so a later message can go earlier than its own time; a message of time 0
// stays until such a hide (or Hidden()).
//
// It hears its messages through a slot of the match's replication hub: Connect hands the slot
// its subscriber, and the line takes it back (an empty subscriber) when it is removed.
//
//   NetMessageLabel line(uiRoot, scheduler, localisation.Text("connecting"));  // hidden
//   line.Connect([&](NetMessageLabel::Subscriber s) { hub.message = std::move(s); });
#include <functional>
#include <string>

#include "platform/task.hpp"
#include "platform/widgets.hpp"

namespace skyrace::presentation {

class NetMessageLabel {
  public:
    /// The number of steps of the opening.
    static constexpr int timeConstant = 5;
    /// What the message slot calls: the text and its showing time in seconds (0: it stays).
    using Subscriber = std::function<void(const std::string& text, float showingTime)>;
    /// Sets the slot's subscriber (an empty one disconnects).
    using Connector = std::function<void(Subscriber)>;

    /// Builds the line (hidden) below `uiRoot`, as "NetMessage" with its text "NetMessage/Text".
    NetMessageLabel(platform::Node& uiRoot, platform::Scheduler& scheduler);
    /// Disconnects from the slot and removes the line's nodes.
    ~NetMessageLabel();
    NetMessageLabel(const NetMessageLabel&) = delete;
    NetMessageLabel& operator=(const NetMessageLabel&) = delete;

    /// Subscribes ShowMessage to a message slot (replacing an earlier connection, which is
    /// disconnected first).
    void Connect(Connector connector);
    void ShowMessage(const std::string& text, float showingTime);
    void Hidden();

    [[nodiscard]] bool shown() const { return line_.activeSelf(); }
    [[nodiscard]] platform::UILabel& label() const { return label_; }
    [[nodiscard]] platform::Node& line() const { return line_; }

  private:
    platform::Task Open();

    platform::Scheduler& scheduler_;
    platform::Node& line_;
    platform::WeakLife lineLife_;
    platform::UILabel& label_;
    platform::TaskHandle opening_;
    Connector connector_;
};

}  // namespace skyrace::presentation
