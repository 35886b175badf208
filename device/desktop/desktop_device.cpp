/*
 * Carries out the device requests on a desktop through SDL, the system's interface list and the
 * standard clock. Network, time and language are read afresh at each query and nothing is cached.
 * A link that cannot be opened ends as a log line, since OpenLink has no result to give its
 * caller.
 */
#include "device/desktop/desktop_device.hpp"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>

#include "device/device_settings.hpp"
#include "device/locale_language.hpp"
#include "platform/log.hpp"

namespace skyrace::device {

void DesktopDevice::PrintLog(std::string_view data) {
    platform::LogInfo(data);
}

void DesktopDevice::SendGameObjectName(std::string_view data) {
    parentName = data;
    platform::LogInfo("device bridge: {}", data);
}

void DesktopDevice::NoNetwork(std::string_view operation, int number) {
    platform::LogInfo("advertisement {} {}: no advertisement network on the desktop", operation,
                      number);
}

std::string DesktopDevice::GetPackageName() {
    return std::string(DeviceSettings::packageName);
}

void DesktopDevice::OpenFacebookPage() {
    OpenLink(DeviceSettings::socialPage);
}

void DesktopDevice::QuitGame() {
    if (onQuit_) onQuit_();
}

void DesktopDevice::OpenLink(std::string_view address) {
    // SDL_OpenURL needs a null-terminated string, which a string_view does not promise, hence the
    // copy.
    const std::string link(address);
    if (SDL_OpenURL(link.c_str()) != 0) {
        platform::LogInfo("cannot open {}: {}", link, SDL_GetError());
    }
}

void DesktopDevice::KeepScreenOn(bool on) {
    if (on) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

bool DesktopDevice::NetworkReachable() {
    return LocalNetworkUp();
}

UtcSeconds DesktopDevice::UtcNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int DesktopDevice::SystemLanguage() {
    return LanguageOfEnvironment([](const char* name) { return std::getenv(name); });
}

bool LocalNetworkUp() {
    ifaddrs* list = nullptr;
    // A failed listing counts as no network.
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (const ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next) {
        // getifaddrs may list an interface without an address, and reading its family would
        // dereference null.
        if (a->ifa_addr == nullptr) continue;
        const int family = a->ifa_addr->sa_family;
        const unsigned flags = a->ifa_flags;
        up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) != 0 &&
             (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
    }
    // The loop ends through `up` rather than by returning, so the list is freed whether or not a
    // match was found.
    freeifaddrs(list);
    return up;
}

}  // namespace skyrace::device
