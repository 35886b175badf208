#pragma once
// The one place through which the game reaches the device's own services: advertisements (a
// banner and full-screen ones, spaced in time), the interface language of the native side, the
// store and social pages, quitting, the frame rate, screen sleep, the tablet-layout flag and the
// back key. It lives as long as the app (the window owns it); scenes use it.
//
// Advertising asks the consent bridge first: while consent is not initialised (`noAd`) no
// advertisement call reaches the device. No game flow waits for an advertisement: every call
// returns at once and nothing depends on what the device does with it.
//
// Full-screen spacing: "WelcomeTime-0" and "WelcomeTime-1" hold, as UTC text (utc_time.hpp), the
// earliest time advertisement 0 (the main menu, every 30 minutes at most) and 1 (the multiplayer
// menu, every 10 minutes at most) may show again; advertisement 2 is not spaced. A stored time
// that cannot be read counts as absent, and one more than a whole spacing ahead (a clock turned
// back) does not block, so no stored value can hold advertising off for longer than the spacing.
//
// Event lines (with a listener): `device <Operation> [arguments]` for every call the game makes,
// and for an advertisement call `device ad <Operation> <number> <outcome>`, the outcome being
// `passed` (it reached the device), `no-consent`, `not-ready`, `spaced <UTC>` (the next time it
// may show) or `first-wait <UTC>` (the first multiplayer advertisement waits); and
// `pref WelcomeTime-<n> <UTC>` when a time is stored; `device TargetFrameRate <n>` when a scene
// asks for another frame rate.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "device/ad_privacy.hpp"
#include "device/device_interface.hpp"
#include "platform/clock.hpp"
#include "platform/preferences.hpp"

namespace skyrace::device {

/// Receives one event line (no newline).
using EventLine = std::function<void(std::string_view line)>;

class DeviceCallManager {
  public:
    /// The name the native side is told.
    static constexpr std::string_view kObjectName = "DeviceCall Manager";
    static constexpr std::string_view kWelcomeTimeKey = "WelcomeTime-";
    /// Minimum spacing of full-screen advertisements 0, 1, 2 in minutes.
    static constexpr std::array<double, 3> fullscreenAd_timeout_time = {30.0, 10.0, 10.0};
    /// The frame rate asked for at creation.
    static constexpr int kFrameRate = platform::Clock::kDefaultFrameRate;
    /// How long after the app comes back to the front advertisement 0 is preloaded.
    static constexpr platform::Micros kReturnPreload = 2'000'000;

    /// Creation: asks for 30 frames per second, tells the native side the bridge's name,
    /// starts its services, keeps the screen awake, then starts the consent request. Everything
    /// passed in must outlive the manager.
    DeviceCallManager(DeviceInterface& device, AdPrivacy& privacy, platform::Preferences& prefs,
                      EventLine events = {});
    /// The app ends: the screen sleeps by the system's setting again.
    ~DeviceCallManager();
    DeviceCallManager(const DeviceCallManager&) = delete;
    DeviceCallManager& operator=(const DeviceCallManager&) = delete;

    /// Set by the menu scene when the screen is tablet-shaped (wider than 2:3); the setup
    /// menus, the rule editor and the match HUD lay themselves out by it.
    bool isTabletResolution = false;
    /// What the back key does in the running scene (the scene sets it and clears it when it
    /// goes); none: nothing.
    std::function<void()> backKey;

    [[nodiscard]] DeviceInterface& device() { return device_; }

    /// Asks for `framesPerSecond` frames per second (below 1: the default kFrameRate): the
    /// device is told, and the window's loop runs at the rate from its next frame on.
    void TargetFrameRate(int framesPerSecond);
    /// The frame rate asked for last.
    [[nodiscard]] int frameRate() const { return frameRate_; }

    /// True when no network at all is reachable (the multiplayer menu's gate).
    [[nodiscard]] bool noInternetConnection();
    /// True while the consent bridge is not initialised (asked afresh each time).
    [[nodiscard]] bool noAd();

    void ShowBannerAd(int number);
    void RemoveBannerAd(int number);
    void LoadFullScreenAd(int number);
    [[nodiscard]] bool IsFullScreenAdAvailable(int number);
    /// Shows full-screen advertisement `number` (0..2) under the spacing rule.
    void ShowFullScreenAd(int number);
    /// Preloads advertisement 0.
    void LoadAD() { LoadFullScreenAd(0); }

    void UseLanguage(int number);
    void PrintLog(std::string_view data);
    /// This app's page in the app store.
    void WriteReview();
    /// The store page of the app with this store identifier; refused (nothing opens) unless it
    /// is 1..64 letters, digits, '.' or '_'.
    void OpenOtherGameLink(std::string_view storeId);
    /// The publisher's page in the app store.
    void OpenAllOtherGameLinks();
    void OpenFacebookLink();
    /// Flushes the stored preferences and ends the app.
    void ApplicationExit();

    /// Privacy: the consent bridge's questions as the privacy button asks them.
    [[nodiscard]] bool PrivacyButtonVisible();
    void ChangePrivacy();

    /// The app went to the background (true) or came back (false): the screen may sleep while
    /// it is away; back in front it is kept awake and advertisement 0 is preloaded 2 s later.
    void OnApplicationPause(bool paused, platform::Micros now);
    /// Once per frame: the back key (when pressed this frame) and the preload after a return.
    void Update(platform::Micros now, bool backPressed);

  private:
    void Line(std::string_view operation, std::string_view arguments = {});
    void Outcome(std::string_view operation, int number, std::string_view outcome);
    /// An advertisement call that only consent decides: reported, then passed on or not.
    void Forward(std::string_view operation, int number, void (DeviceInterface::*call)(int));
    /// Stores `when` as the earliest next time of advertisement `number` and flushes.
    void StoreNextTime(int number, UtcSeconds when);

    DeviceInterface& device_;
    AdPrivacy& privacy_;
    platform::Preferences& prefs_;
    EventLine events_;
    platform::Micros preloadAt_ = platform::kNever;
    int frameRate_ = kFrameRate;
};

}  // namespace skyrace::device
