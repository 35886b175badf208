#pragma once
// What the game asks of the device it runs on, in one interface that each platform binds:
// first the native side's operations in their fixed slot order (debug log, the bridge object's
// name, start-up parameters, advertisements, the store identifier, the interface language, the
// social page), then the device facilities the bridge uses (quitting, opening a link, the frame
// rate, screen sleep, whether a network is reachable, the UTC time, the system's language).
//
// Bindings: DesktopDevice (device/desktop/) and RecordingDevice (the tests'). A phone binding
// implements the same interface over its native plug-in (docs/device.md says how).
#include <string>
#include <string_view>

#include "device/utc_time.hpp"

namespace skyrace::device {

class DeviceInterface {
  public:
    virtual ~DeviceInterface() = default;

    // The native side, slots 0..13.
    virtual void PrintLog(std::string_view data) = 0;
    virtual void SendGameObjectName(std::string_view data) = 0;
    virtual void InitParamater(std::string_view data) = 0;
    virtual void InitSetup() = 0;
    /// Not used by the game.
    virtual void ShowGameCenter() {}
    /// Not used by the game.
    virtual void UpdateGameCenter(int /*number*/, int /*score*/) {}
    virtual void ShowBannerAd(int number) = 0;
    virtual void RemoveBannerAd(int number) = 0;
    virtual void ShowFullScreenAd(int number) = 0;
    virtual void LoadFullScreenAd(int number) = 0;
    [[nodiscard]] virtual bool IsFullScreenAdAvailable(int number) = 0;
    /// This app's identifier in the app store.
    [[nodiscard]] virtual std::string GetPackageName() = 0;
    /// The interface language: 0 English, 1 Chinese-T, 2 Chinese-S.
    virtual void UseLanguage(int number) = 0;
    virtual void OpenFacebookPage() = 0;

    // The device's facilities.
    /// Ends the app (the binding closes its window or asks the system to).
    virtual void QuitGame() = 0;
    /// Opens a link of the game's own table (DeviceSettings); never one from outside input.
    virtual void OpenLink(std::string_view address) = 0;
    virtual void TargetFrameRate(int framesPerSecond) = 0;
    /// Keeps the screen awake (true) or lets it sleep by the system's setting (false).
    virtual void KeepScreenOn(bool on) = 0;
    /// Whether some network the game could play on is reachable.
    [[nodiscard]] virtual bool NetworkReachable() = 0;
    [[nodiscard]] virtual UtcSeconds UtcNow() = 0;
    /// The system's interface language (0..2, numbered as for UseLanguage).
    [[nodiscard]] virtual int SystemLanguage() = 0;
};

}  // namespace skyrace::device
