// The desktop binding of the device services: with the desktop's consent bridge no
// advertisement reaches it and the privacy button stays hidden; the connection question does not
// count loopback (checked in a network namespace of the test's own, where loopback is the only
// interface); quitting, the store identifier and the locale's language.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/desktop/desktop_device.hpp"
#include "device/device_call_manager.hpp"
#include "device/device_settings.hpp"
#include "device/privacy_button.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/scene.hpp"

namespace skyrace::device {
namespace {

TEST(DesktopDevice, WithoutConsentNothingIsAdvertisedAndThePrivacyButtonStaysHidden) {
    bool quit = false;
    DesktopDevice desktop([&] { quit = true; });
    NoConsent consent;
    platform::MemoryPreferences prefs;
    std::vector<std::string> lines;
    DeviceCallManager bridge(desktop, consent, prefs,
                             [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(desktop.parentName, DeviceCallManager::kObjectName);
    EXPECT_EQ(desktop.frameRate, 30);
    bridge.ShowBannerAd(0);
    bridge.LoadAD();
    for (int n = 0; n < 3; ++n)
        bridge.ShowFullScreenAd(n);
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find(" no-consent") != std::string::npos; }),
              5);
    EXPECT_FALSE(prefs.HasKey("WelcomeTime-1")) << "no spacing starts without consent";
    platform::Node panel("OptionMenu");
    PrivacyButton button(panel.AddChild("PrivacyButton"), bridge);
    button.OnEnable();
    EXPECT_FALSE(button.shown());
    EXPECT_TRUE(desktop.IsFullScreenAdAvailable(0)) << "requests are accepted";
    EXPECT_EQ(desktop.GetPackageName(), DeviceSettings::packageName);
    bridge.ApplicationExit();
    EXPECT_TRUE(quit);
}

TEST(DesktopDevice, TheSystemLanguageFollowsTheLocaleSettings) {
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved != nullptr ? saved : "";
    DesktopDevice desktop({});
    setenv("LC_ALL", "zh_TW.UTF-8", 1);
    EXPECT_EQ(desktop.SystemLanguage(), 1);
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_EQ(desktop.SystemLanguage(), 2);
    if (saved != nullptr) {
        setenv("LC_ALL", keep.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

/// Exit codes of the namespace child.
constexpr int kNoNamespace = 77;
constexpr int kLoopbackCounted = 1;

TEST(DesktopDevice, LoopbackAloneIsNoNetwork) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A user and network namespace of this child's own: only a loopback interface, which
        // it brings up.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(kNoNamespace);
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq req{};
        std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
        if (s < 0 || ioctl(s, SIOCGIFFLAGS, &req) != 0) _exit(kNoNamespace);
        req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
        if (ioctl(s, SIOCSIFFLAGS, &req) != 0) _exit(kNoNamespace);
        _exit(LocalNetworkUp() ? kLoopbackCounted : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no network namespace available";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "loopback counted as a network";
}

}  // namespace
}  // namespace skyrace::device
