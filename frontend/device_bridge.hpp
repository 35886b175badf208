#pragma once
// What the front end asks of the device: whether the internet can be reached, ending the app,
// telling the device the language, the store and social pages, and the full-screen
// advertisements of the menu's three moments. The device services put their own binding behind
// this; the desktop binding answers "reachable" and has no advertisements, and the test binding
// answers what a test sets. Every binding reports each call as an event line "device <Call>"
// (with its argument), so a script sees what the menu asked for.
#include <functional>
#include <string>
#include <string_view>

#include "presentation/presentation_events.hpp"

namespace skyrace::frontend {

class DeviceBridge {
  public:
    explicit DeviceBridge(presentation::EventSink events) : events_(std::move(events)) {}
    virtual ~DeviceBridge() = default;

    /// True when the internet cannot be reached (the multiplayer menu's gate asks this).
    [[nodiscard]] virtual bool noInternetConnection() = 0;
    /// Ends the app (the window closes through `onExit`).
    void ApplicationExit();
    /// The language number 0..2 the menu now shows.
    void UseLanguage(int number) { Line("UseLanguage", std::to_string(number)); }
    /// This app's page in the app store.
    void WriteReview() { Line("WriteReview", {}); }
    void OpenFacebookLink() { Line("OpenFacebookLink", {}); }
    /// The publisher's page in the app store.
    void OpenAllOtherGameLinks() { Line("OpenAllOtherGameLinks", {}); }
    /// Another app's page in the app store, by its store identifier.
    void OpenOtherGameLink(std::string_view id) { Line("OpenOtherGameLink", id); }
    /// Moment 0 (the menu opens), 1 (the multiplayer menu) or 2 (back from a lost network
    /// match); whether one is really shown is the binding's decision.
    void ShowFullScreenAd(int moment) { Line("ShowFullScreenAd", std::to_string(moment)); }

    /// What ApplicationExit does after reporting (the window's close).
    std::function<void()> onExit;

  private:
    void Line(std::string_view call, std::string_view argument);

    presentation::EventSink events_;
};

/// The desktop's binding: the internet counts as reachable.
class DesktopDeviceBridge final : public DeviceBridge {
  public:
    using DeviceBridge::DeviceBridge;
    [[nodiscard]] bool noInternetConnection() override { return false; }
};

/// The test binding: the connection question gets `reachable`'s answer, which a test sets.
class TestDeviceBridge final : public DeviceBridge {
  public:
    using DeviceBridge::DeviceBridge;
    bool reachable = true;
    [[nodiscard]] bool noInternetConnection() override { return !reachable; }
};

}  // namespace skyrace::frontend
