/*
 * Stands between the game's scenes and the device, reporting requests as event lines before
 * passing them on. Advertisement calls ask for consent at the moment of the call, and a
 * full-screen showing must also pass a readiness check and a next-allowed time kept in the
 * preferences. OnApplicationPause only sets the time of a preload; Update, run once per frame,
 * carries it out. The device, consent bridge and preferences are held by reference.
 */
#include "device/device_call_manager.hpp"

#include <cmath>

#include "device/device_settings.hpp"
#include "platform/log.hpp"

namespace skyrace::device {

namespace {

/// A store identifier that can only name a store page: 1..64 letters, digits, '.' or '_'.
bool IsStoreId(std::string_view id) {
    // Without the empty check the loop would accept an empty identifier.
    if (id.empty() || id.size() > 64) return false;
    for (const char c : id) {
        // Characters such as '/', ':' and '?' fail here, so an identifier appended to the store
        // prefix cannot change the shape of the link.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string WelcomeKey(int number) {
    return std::string(DeviceCallManager::kWelcomeTimeKey) + std::to_string(number);
}

UtcSeconds SpacingSeconds(int number) {
    // Minutes become whole seconds: 30.0 gives 1800 and 10.0 gives 600. `number` is used as an
    // index unchecked, so callers must have limited it to 0..2.
    return static_cast<UtcSeconds>(std::lround(
        DeviceCallManager::fullscreenAd_timeout_time[static_cast<std::size_t>(number)] * 60.0));
}

}  // namespace

DeviceCallManager::DeviceCallManager(DeviceInterface& device, AdPrivacy& privacy,
                                     platform::Preferences& prefs, EventLine events)
    : device_(device), privacy_(privacy), prefs_(prefs), events_(std::move(events)) {
    // Goes straight to the device, because the member TargetFrameRate would also emit an event
    // line.
    device_.TargetFrameRate(kFrameRate);
    device_.SendGameObjectName(kObjectName);
    device_.InitSetup();
    device_.KeepScreenOn(true);
    // When it begins running (before any scene, so no event line: a match's first line is its
    // seed).
    privacy_.StartRequestAdNetworkConsent();
}

DeviceCallManager::~DeviceCallManager() {
    device_.KeepScreenOn(false);
}

void DeviceCallManager::Line(std::string_view operation, std::string_view arguments) {
    if (!events_) return;
    std::string line = "device ";
    line += operation;
    if (!arguments.empty()) {
        line += ' ';
        line += arguments;
    }
    events_(line);
}

// Builds on Line, so ("ShowBannerAd", 1, "passed") comes out as "device ad ShowBannerAd 1 passed".
void DeviceCallManager::Outcome(std::string_view operation, int number, std::string_view outcome) {
    if (!events_) return;
    std::string args(operation);
    args += ' ';
    args += std::to_string(number);
    args += ' ';
    args += outcome;
    Line("ad", args);
}

void DeviceCallManager::TargetFrameRate(int framesPerSecond) {
    // Settled before the event line, so a request for 0 is reported and passed on as kFrameRate.
    frameRate_ = framesPerSecond >= 1 ? framesPerSecond : kFrameRate;
    Line("TargetFrameRate", std::to_string(frameRate_));
    device_.TargetFrameRate(frameRate_);
}

bool DeviceCallManager::noInternetConnection() {
    const bool none = !device_.NetworkReachable();
    Line("noInternetConnection", none ? "true" : "false");
    return none;
}

bool DeviceCallManager::noAd() {
    return !privacy_.IsInitialized();
}

// The request line comes out even when consent then stops the call, so a listener sees a request
// followed by its outcome. `call` points to a virtual method, so the binding's own override runs.
// The number is not range-checked here.
void DeviceCallManager::Forward(std::string_view operation, int number,
                                void (DeviceInterface::*call)(int)) {
    Line(operation, std::to_string(number));
    if (noAd()) return Outcome(operation, number, "no-consent");
    (device_.*call)(number);
    Outcome(operation, number, "passed");
}

void DeviceCallManager::ShowBannerAd(int number) {
    Forward("ShowBannerAd", number, &DeviceInterface::ShowBannerAd);
}

void DeviceCallManager::RemoveBannerAd(int number) {
    Forward("RemoveBannerAd", number, &DeviceInterface::RemoveBannerAd);
}

void DeviceCallManager::LoadFullScreenAd(int number) {
    Forward("LoadFullScreenAd", number, &DeviceInterface::LoadFullScreenAd);
}

bool DeviceCallManager::IsFullScreenAdAvailable(int number) {
    // Without consent the device is not even asked.
    return !noAd() && device_.IsFullScreenAdAvailable(number);
}

void DeviceCallManager::StoreNextTime(int number, UtcSeconds when) {
    const std::string key = WelcomeKey(number);
    const std::string text = FormatUtc(when);
    prefs_.SetString(key, text);
    // Flushed at once, so the spacing does not depend on the app later ending through
    // ApplicationExit.
    prefs_.Flush();
    if (events_) events_("pref " + key + " " + text);
}

// The checks run in a deliberate order: range first, because the number indexes the spacing table,
// then consent and readiness, and the stored time last. An advertisement that is refused or not
// ready therefore leaves the stored time untouched.
void DeviceCallManager::ShowFullScreenAd(int number) {
    Line("ShowFullScreenAd", std::to_string(number));
    // An out-of-range number leaves only the request line, with no outcome.
    if (number < 0 || number > 2) return;
    if (noAd()) return Outcome("ShowFullScreenAd", number, "no-consent");
    if (!device_.IsFullScreenAdAvailable(number)) {
        return Outcome("ShowFullScreenAd", number, "not-ready");
    }
    if (number != 2) {
        const UtcSeconds now = device_.UtcNow();
        const UtcSeconds spacing = SpacingSeconds(number);
        const std::optional<std::string> stored = prefs_.FindString(WelcomeKey(number));
        const std::optional<UtcSeconds> next =
            stored.has_value() ? ParseUtc(*stored) : std::optional<UtcSeconds>();
        if (next.has_value()) {
            // Up to one spacing ahead (as just stored) it waits; further ahead (a clock turned
            // back) it does not.
            if (*next > now && *next <= now + spacing) {
                platform::LogInfo("Next Time To Show {}", FormatUtc(*next));
                return Outcome("ShowFullScreenAd", number, "spaced " + FormatUtc(*next));
            }
        } else if (number == 1) {
            // The first multiplayer advertisement (or one after an unreadable time) waits.
            StoreNextTime(number, now + spacing);
            platform::LogInfo("Next Time To Show {}", FormatUtc(now + spacing));
            return Outcome("ShowFullScreenAd", number, "first-wait " + FormatUtc(now + spacing));
        }
        // Reached when the time is due, too far ahead, or absent for advertisement 0. The device
        // call returns no result, so the next spacing counts from this request.
        StoreNextTime(number, now + spacing);
    }
    device_.ShowFullScreenAd(number);
    Outcome("ShowFullScreenAd", number, "passed");
}

void DeviceCallManager::UseLanguage(int number) {
    Line("UseLanguage", std::to_string(number));
    device_.UseLanguage(number);
}

void DeviceCallManager::PrintLog(std::string_view data) {
    Line("PrintLog", data);
    device_.PrintLog(data);
}

void DeviceCallManager::WriteReview() {
    Line("WriteReview");
    const std::string id = device_.GetPackageName();
    // This app's own identifier passes the same check as a foreign one; if it fails, nothing
    // opens.
    if (!IsStoreId(id)) return;
    device_.OpenLink(std::string(DeviceSettings::storeLinkPrefix) + id);
}

void DeviceCallManager::OpenOtherGameLink(std::string_view storeId) {
    // The identifier is shown only when it is one (an event line stays one line).
    Line("OpenOtherGameLink", IsStoreId(storeId) ? storeId : "refused");
    if (!IsStoreId(storeId)) return;
    device_.OpenLink(std::string(DeviceSettings::storeLinkPrefix) + std::string(storeId));
}

void DeviceCallManager::OpenAllOtherGameLinks() {
    Line("OpenAllOtherGameLinks");
    device_.OpenLink(DeviceSettings::publisherPage);
}

void DeviceCallManager::OpenFacebookLink() {
    Line("OpenFacebookLink");
    device_.OpenFacebookPage();
}

void DeviceCallManager::ApplicationExit() {
    Line("ApplicationExit");
    // Flushed before quitting, because what still runs after QuitGame is up to the binding.
    prefs_.Flush();
    device_.QuitGame();
}

bool DeviceCallManager::PrivacyButtonVisible() {
    // IsEU is asked only once consent is initialised.
    const bool visible = privacy_.IsInitialized() && privacy_.IsEU();
    Line("PrivacyButton", visible ? "shown" : "hidden");
    return visible;
}

void DeviceCallManager::ChangePrivacy() {
    Line("ChangePrivacy");
    privacy_.ChangePrivacy();
}

void DeviceCallManager::OnApplicationPause(bool paused, platform::Micros now) {
    Line("OnApplicationPause", paused ? "true" : "false");
    device_.KeepScreenOn(!paused);
    // Pausing cancels a pending preload and returning sets a new one: a return at 5'000'000 us is
    // due at 7'000'000 us.
    preloadAt_ = paused ? platform::kNever : now + kReturnPreload;
}

void DeviceCallManager::Update(platform::Micros now, bool backPressed) {
    if (now >= preloadAt_) {
        // Cleared first so the preload happens once per return. It goes through Forward, so
        // consent is decided now, not when the app came back.
        preloadAt_ = platform::kNever;
        LoadAD();
    }
    // Calling an empty std::function would throw, so a press without a handler is dropped, with no
    // event line.
    if (backPressed && backKey) {
        Line("BackKey");
        backKey();
    }
}

}  // namespace skyrace::device
