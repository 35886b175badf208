#pragma once
// The device bridge's fixed settings: this app's store identifier and the links it opens. Only
// these links (and store pages of identifiers made of letters, digits, '.' and '_') are ever
// opened; nothing from outside input becomes a link. The addresses are placeholders under the
// reserved ".example" domain until the game has pages of its own.
#include <string_view>

namespace skyrace::device {

struct DeviceSettings {
    /// This app's identifier in the app store.
    static constexpr std::string_view packageName = "org.skyrace.game";
    /// An app's store page is this prefix followed by its store identifier.
    static constexpr std::string_view storeLinkPrefix = "https://store.skyrace.example/app/";
    /// The publisher's page in the app store.
    static constexpr std::string_view publisherPage = "https://store.skyrace.example/publisher";
    /// The publisher's social page.
    static constexpr std::string_view socialPage = "https://social.skyrace.example/skyrace";
    /// The three start-up parameters of the native side: two advertisement unit identifiers,
    /// then the advertising identifier.
    static constexpr std::string_view startParameters[3] = {"skyrace-banner", "skyrace-fullscreen",
                                                            "skyrace-ads"};
};

}  // namespace skyrace::device
