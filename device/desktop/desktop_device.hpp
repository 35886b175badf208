#pragma once
// The desktop's binding of the device services. There is no advertisement network on the
// desktop: advertisement requests are accepted and logged and nothing is shown (the consent
// bridge of the desktop, NoConsent, keeps them from coming at all). Links open in the user's
// browser (SDL_OpenURL), quitting closes the window through `onQuit`, screen sleep is SDL's
// screen-saver switch, the system's language comes from the locale (LC_ALL, LC_MESSAGES, LANG),
// and a network counts as reachable when some interface other than loopback is up with an
// address: local network play needs nothing more than that, so a home network without internet
// still reaches the multiplayer menu.
#include <functional>
#include <string>

#include "device/device_interface.hpp"

namespace skyrace::device {

class DesktopDevice final : public DeviceInterface {
  public:
    explicit DesktopDevice(std::function<void()> onQuit) : onQuit_(std::move(onQuit)) {}

    void PrintLog(std::string_view data) override;
    void SendGameObjectName(std::string_view data) override;
    void InitParamater(std::string_view /*data*/) override {}
    void InitSetup() override {}
    void ShowBannerAd(int number) override { NoNetwork("ShowBannerAd", number); }
    void RemoveBannerAd(int number) override { NoNetwork("RemoveBannerAd", number); }
    void ShowFullScreenAd(int number) override { NoNetwork("ShowFullScreenAd", number); }
    void LoadFullScreenAd(int number) override { NoNetwork("LoadFullScreenAd", number); }
    [[nodiscard]] bool IsFullScreenAdAvailable(int /*number*/) override { return true; }
    [[nodiscard]] std::string GetPackageName() override;
    void UseLanguage(int /*number*/) override {}
    void OpenFacebookPage() override;
    void QuitGame() override;
    void OpenLink(std::string_view address) override;
    void TargetFrameRate(int framesPerSecond) override { frameRate = framesPerSecond; }
    void KeepScreenOn(bool on) override;
    [[nodiscard]] bool NetworkReachable() override;
    [[nodiscard]] UtcSeconds UtcNow() override;
    [[nodiscard]] int SystemLanguage() override;

    /// The name SendGameObjectName gave.
    std::string parentName;
    /// The frame rate asked for (the window's loop runs at the bridge's, which tells it).
    int frameRate = 0;

  private:
    static void NoNetwork(std::string_view operation, int number);

    std::function<void()> onQuit_;
};

/// Whether some network interface other than loopback is up and running with an IPv4 or IPv6
/// address.
[[nodiscard]] bool LocalNetworkUp();

}  // namespace skyrace::device
