/*
 * Turns calls into text entries stamped with the clock's time, and answers queries from fields a
 * test sets. The device and the consent bridge keep separate records, so their calls can be
 * ordered against each other only by time.
 */
#include "device/recording_device.hpp"

#include <algorithm>

#include "device/device_settings.hpp"

namespace skyrace::device {

// Compares the whole text, so "ShowBannerAd 1" does not count "ShowBannerAd 10".
int CallRecord::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const RecordedCall& c) { return c.text == text; }));
}

platform::Micros CallRecord::LastAt(std::string_view text) const {
    // Searching from the back makes the first match the latest call. The result -1 stays distinct
    // from a call made at time 0.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->text == text) return it->at;
    }
    return -1;
}

void RecordingDevice::Numbered(std::string_view operation, int number) {
    record.Add(std::string(operation) + ' ' + std::to_string(number));
}

void RecordingDevice::PrintLog(std::string_view data) {
    record.Add("PrintLog " + std::string(data));
}

void RecordingDevice::SendGameObjectName(std::string_view data) {
    record.Add("SendGameObjectName " + std::string(data));
}

void RecordingDevice::InitParamater(std::string_view data) {
    record.Add("InitParamater " + std::string(data));
}

void RecordingDevice::UpdateGameCenter(int number, int score) {
    record.Add("UpdateGameCenter " + std::to_string(number) + ' ' + std::to_string(score));
}

bool RecordingDevice::IsFullScreenAdAvailable(int number) {
    Numbered("IsFullScreenAdAvailable", number);
    // The range check guards the array index, so 3 or -1 answers false, though the question has
    // already been recorded.
    return number >= 0 && number < 3 && ready[static_cast<std::size_t>(number)];
}

std::string RecordingDevice::GetPackageName() {
    record.Add("GetPackageName");
    return std::string(DeviceSettings::packageName);
}

void RecordingDevice::QuitGame() {
    record.Add("QuitGame");
    // Recorded first, so the entry is already there when the callback runs.
    if (onQuit) onQuit();
}

void RecordingDevice::OpenLink(std::string_view address) {
    record.Add("OpenLink " + std::string(address));
}

bool RecordingDevice::NetworkReachable() {
    record.Add("NetworkReachable");
    return reachable;
}

bool RecordingPrivacy::IsInitialized() {
    record.Add("IsInitialized");
    return initialized;
}

bool RecordingPrivacy::IsEU() {
    record.Add("IsEU");
    return eu;
}

void RecordingPrivacy::ConsentDebugIsEU(bool state) {
    record.Add(state ? "ConsentDebugIsEU true" : "ConsentDebugIsEU false");
    // Later IsEU calls answer with this state.
    eu = state;
}

}  // namespace skyrace::device
