#pragma once
// The tests' bindings of the device services. RecordingDevice records every call it receives
// with the virtual time of the clock it is given ("ShowFullScreenAd 0" at 700000 us) and answers
// what the test sets: whether a network is reachable, which full-screen advertisements are
// ready, the system's language; its UTC time is a fixed start plus the clock's time, so spacing
// in minutes plays on the virtual clock. RecordingPrivacy plays the consent plug-in's answers
// (initialised or not, in the European Union or not) and records the calls it gets.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/ad_privacy.hpp"
#include "device/device_interface.hpp"
#include "platform/clock.hpp"

namespace skyrace::device {

/// One recorded call: its virtual time and its text ("UseLanguage 2").
struct RecordedCall {
    platform::Micros at = 0;
    std::string text;
};

/// What a recording binding received.
class CallRecord {
  public:
    explicit CallRecord(const platform::Clock& clock) : clock_(clock) {}
    void Add(std::string text) { calls.push_back({clock_.now(), std::move(text)}); }
    /// How many calls were exactly `text`.
    [[nodiscard]] int Count(std::string_view text) const;
    /// The time of the last call exactly `text`, or -1.
    [[nodiscard]] platform::Micros LastAt(std::string_view text) const;

    std::vector<RecordedCall> calls;

  private:
    const platform::Clock& clock_;
};

class RecordingDevice final : public DeviceInterface {
  public:
    /// 2025-01-01T00:00:00Z: the UTC time at the clock's zero.
    static constexpr UtcSeconds kDefaultStart = 1'735'689'600;

    explicit RecordingDevice(const platform::Clock& clock, UtcSeconds start = kDefaultStart)
        : record(clock), clock_(clock), start_(start) {}

    CallRecord record;
    bool reachable = true;
    std::array<bool, 3> ready{true, true, true};
    int systemLanguage = 0;
    /// What QuitGame does after recording (the window closes).
    std::function<void()> onQuit;
    /// Moves the UTC time by `seconds` against the virtual clock (a clock turned).
    void ShiftTime(UtcSeconds seconds) { start_ += seconds; }

    void PrintLog(std::string_view data) override;
    void SendGameObjectName(std::string_view data) override;
    void InitParamater(std::string_view data) override;
    void InitSetup() override { record.Add("InitSetup"); }
    void ShowGameCenter() override { record.Add("ShowGameCenter"); }
    void UpdateGameCenter(int number, int score) override;
    void ShowBannerAd(int number) override { Numbered("ShowBannerAd", number); }
    void RemoveBannerAd(int number) override { Numbered("RemoveBannerAd", number); }
    void ShowFullScreenAd(int number) override { Numbered("ShowFullScreenAd", number); }
    void LoadFullScreenAd(int number) override { Numbered("LoadFullScreenAd", number); }
    [[nodiscard]] bool IsFullScreenAdAvailable(int number) override;
    [[nodiscard]] std::string GetPackageName() override;
    void UseLanguage(int number) override { Numbered("UseLanguage", number); }
    void OpenFacebookPage() override { record.Add("OpenFacebookPage"); }
    void QuitGame() override;
    void OpenLink(std::string_view address) override;
    void TargetFrameRate(int framesPerSecond) override {
        Numbered("TargetFrameRate", framesPerSecond);
    }
    void KeepScreenOn(bool on) override {
        record.Add(on ? "KeepScreenOn true" : "KeepScreenOn false");
    }
    [[nodiscard]] bool NetworkReachable() override;
    [[nodiscard]] UtcSeconds UtcNow() override { return start_ + clock_.now() / 1'000'000; }
    [[nodiscard]] int SystemLanguage() override { return systemLanguage; }

  private:
    void Numbered(std::string_view operation, int number);

    const platform::Clock& clock_;
    UtcSeconds start_;
};

class RecordingPrivacy final : public AdPrivacy {
  public:
    explicit RecordingPrivacy(const platform::Clock& clock) : record(clock) {}

    CallRecord record;
    bool initialized = true;
    bool eu = false;

    void StartRequestAdNetworkConsent() override { record.Add("StartRequestAdNetworkConsent"); }
    void ChangePrivacy() override { record.Add("ChangePrivacy"); }
    [[nodiscard]] bool IsInitialized() override;
    [[nodiscard]] bool IsEU() override;
    void ConsentDebugIsEU(bool state) override;
};

}  // namespace skyrace::device
