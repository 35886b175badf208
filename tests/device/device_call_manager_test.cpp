// The device bridge on the virtual clock with the recording bindings: what its creation asks of
// the device, the spacing of the full-screen advertisements under every stored value (absent,
// damaged, ahead within and beyond one spacing), consent as the switch for every advertisement
// call, the privacy button's branches, the links it may open, the back key and the app's return
// from the background; the stored times' text form; the locale's language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/device_call_manager.hpp"
#include "device/locale_language.hpp"
#include "device/privacy_button.hpp"
#include "device/recording_device.hpp"
#include "device/utc_time.hpp"
#include "platform/log.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/scene.hpp"

namespace skyrace::device {
namespace {

// One minute in the two units used here: stored times are UTC seconds, while the virtual clock
// counts microseconds. A test that passes 5 * kMinuteMicros therefore expects stored times to be
// compared in multiples of kMinute.
constexpr UtcSeconds kMinute = 60;
constexpr platform::Micros kMinuteMicros = 60'000'000;

/// The bridge with the recording bindings, a store and the event lines it reports.
struct Bridge {
    Bridge() = default;
    /// Moves the virtual clock on by `micros`.
    void Pass(platform::Micros micros) { clock.Advance(micros); }
    // Expected stored times are worked out from the device's own UTC reading, which Pass moves, so
    // no test depends on the host's clock.
    [[nodiscard]] UtcSeconds Now() { return binding.UtcNow(); }
    [[nodiscard]] std::string Stored(int number) const {
        return prefs.GetString("WelcomeTime-" + std::to_string(number));
    }
    /// The calls the device got that are advertisement calls.
    [[nodiscard]] std::vector<std::string> AdCalls() const {
        // Picks by the case-sensitive text "Ad", so "ShowBannerAd 0" and "IsFullScreenAdAvailable
        // 0" are taken while creation's "KeepScreenOn true" and "InitSetup" are left out. The
        // order of the calls is kept, which the consent test compares.
        std::vector<std::string> out;
        for (const RecordedCall& c : binding.record.calls) {
            if (c.text.find("Ad") != std::string::npos) out.push_back(c.text);
        }
        return out;
    }

    // The order of the members matters. The clock comes first because both bindings are built on
    // it, and the bridge comes last because its constructor already calls the bindings.
    // Destruction runs backwards, so the bridge can still send its last "KeepScreenOn false" to a
    // living binding.
    platform::Clock clock;
    RecordingDevice binding{clock};
    RecordingPrivacy privacy{clock};
    platform::MemoryPreferences prefs;
    std::vector<std::string> lines;
    DeviceCallManager device{binding, privacy, prefs,
                             [this](std::string_view l) { lines.emplace_back(l); }};
};

TEST(DeviceCallManager, CreationAsksForTheFrameRateNamesItselfStartsKeepsAwakeThenAsksConsent) {
    Bridge b;
    std::vector<std::string> calls;
    for (const RecordedCall& c : b.binding.record.calls)
        calls.push_back(c.text);
    // The whole list is compared, so an added, missing or reordered call fails. The consent
    // request is not in it because the privacy binding keeps a record of its own.
    EXPECT_EQ(calls, (std::vector<std::string>{"TargetFrameRate 30",
                                               "SendGameObjectName DeviceCall Manager", "InitSetup",
                                               "KeepScreenOn true"}));
    EXPECT_EQ(b.privacy.record.Count("StartRequestAdNetworkConsent"), 1);
    {
        // A second set of bindings outlives the bridge built in the inner braces, so what the
        // bridge's destructor sent can still be read after it is gone.
        platform::Clock clock;
        RecordingDevice binding{clock};
        RecordingPrivacy privacy{clock};
        platform::MemoryPreferences prefs;
        { DeviceCallManager ending(binding, privacy, prefs); }
        EXPECT_EQ(binding.record.calls.back().text, "KeepScreenOn false") << "the app ends";
    }
}

TEST(DeviceCallManager, AFrameRateAskedForReachesTheDeviceAndIsKeptANonPositiveOneIsTheDefault) {
    Bridge b;
    b.device.TargetFrameRate(60);
    EXPECT_EQ(b.device.frameRate(), 60);
    // Zero stands for the non-positive rates: the bridge replaces it with 30 before it reaches the
    // device, so no "TargetFrameRate 0" is expected.
    b.device.TargetFrameRate(0);
    EXPECT_EQ(b.device.frameRate(), 30);
    EXPECT_EQ(b.binding.record.Count("TargetFrameRate 60"), 1);
    EXPECT_EQ(b.binding.record.Count("TargetFrameRate 30"), 2) << "creation, then the default";
    // Only the two explicit requests report a line. Creation's own request for 30 reaches the
    // device, which is why the count above is 2, but it is not reported here.
    EXPECT_EQ(b.lines,
              (std::vector<std::string>{"device TargetFrameRate 60", "device TargetFrameRate 30"}));
}

TEST(DeviceCallManager, TheMainMenuAdvertisementShowsAtMostOnceInThirtyMinutes) {
    Bridge b;
    // Installed after the bridge was created, so the single line expected below can come only from
    // the refused second request.
    platform::CapturingLogSink log;
    b.device.ShowFullScreenAd(0);
    EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd 0"), 1) << "the very first opening";
    // What is stored is the next moment the advertisement may show, not the moment it last showed:
    // now plus 30 minutes.
    EXPECT_EQ(b.Stored(0), FormatUtc(b.Now() + 30 * kMinute));
    b.Pass(5 * kMinuteMicros);
    b.device.ShowFullScreenAd(0);
    EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd 0"), 1) << "5 minutes later";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text.rfind("Next Time To Show", 0), 0u);
    // A refusal leaves the stored time as it was. If it were pushed on by each request, a player
    // who often returns to the menu would never reach the end of the spacing.
    EXPECT_EQ(b.lines.back(), "device ad ShowFullScreenAd 0 spaced " + b.Stored(0));
    // 5 + 25 minutes is exactly the stored time, so this also fixes the boundary: the
    // advertisement is due when the time is reached, not only once it has passed.
    b.Pass(25 * kMinuteMicros);
    b.device.ShowFullScreenAd(0);
    EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd 0"), 2) << "30 minutes after the first";
}

TEST(DeviceCallManager, TheFirstMultiplayerAdvertisementWaitsTenMinutes) {
    Bridge b;
    b.device.ShowFullScreenAd(1);
    EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd 1"), 0);
    // With nothing stored, advertisement 1 differs from advertisement 0: the request only starts
    // the wait and stores now plus 10 minutes.
    EXPECT_EQ(b.Stored(1), FormatUtc(b.Now() + 10 * kMinute));
    EXPECT_EQ(b.lines.back(), "device ad ShowFullScreenAd 1 first-wait " + b.Stored(1));
    b.Pass(11 * kMinuteMicros);
    b.device.ShowFullScreenAd(1);
    EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd 1"), 1) << "11 minutes later";
    // The new spacing counts from the showing, not from the old due time. Shown at minute 11, it
    // is next due at minute 21 rather than 20.
    EXPECT_EQ(b.Stored(1), FormatUtc(b.Now() + 10 * kMinute));
}

TEST(DeviceCallManager, TheDisconnectAdvertisementShowsEveryTimeAndStoresNothing) {
    Bridge b;
    for (int i = 0; i < 3; ++i)
        b.device.ShowFullScreenAd(2);
    EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd 2"), 3);
    // Having no stored time is what lets all three requests through, with no time passing between
    // them.
    EXPECT_FALSE(b.prefs.HasKey("WelcomeTime-2"));
}

/// A stored value and whether advertisement 0 and 1 show at once with it.
struct StoredCase {
    const char* name;
    // A function rather than a text, because the value depends on the virtual clock of the bridge
    // that the test builds later. The lambdas capture nothing, so they convert to this plain
    // pointer.
    std::string (*value)(UtcSeconds now);  // the text stored, from the UTC time now
    // The two flags differ only for unreadable values: those count as absent, which shows
    // advertisement 0 at once but makes advertisement 1 wait its first ten minutes.
    bool shows0;
    bool shows1;
};

class StoredTime : public ::testing::TestWithParam<StoredCase> {};

// No stored value blocks for longer than one spacing and none is trusted beyond it: unreadable
// counts as absent, a time more than a whole spacing ahead (a clock turned back) is replaced.
TEST_P(StoredTime, NeverBlocksLongerThanOneSpacing) {
    // Each number gets a fresh bridge and store, so the first round can't leave a time or a
    // recorded call behind for the second.
    for (int number : {0, 1}) {
        Bridge b;
        const std::string key = "WelcomeTime-" + std::to_string(number);
        // Stored after the bridge was created, so the value has to be read at the request and not
        // kept from the start.
        b.prefs.SetString(key, GetParam().value(b.Now()));
        b.device.ShowFullScreenAd(number);
        const bool shows = number == 0 ? GetParam().shows0 : GetParam().shows1;
        EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd " + std::to_string(number)),
                  shows ? 1 : 0)
            << number;
        // Whatever happened, the stored time is readable now and at most one spacing ahead,
        // and one spacing later the advertisement shows.
        const std::optional<UtcSeconds> next = ParseUtc(b.Stored(number));
        ASSERT_TRUE(next.has_value() || !shows) << b.Stored(number);
        if (next.has_value()) {
            EXPECT_LE(*next, b.Now() + (number == 0 ? 30 : 10) * kMinute);
        }
        // One full spacing later the advertisement must show in every case. OneMinuteAhead goes
        // from 0 showings to 1, and so does Garbage for number 1, which began its wait at the
        // first request. TwoDaysAhead shows at once and again now, which makes 2.
        b.Pass((number == 0 ? 30 : 10) * kMinuteMicros);
        b.device.ShowFullScreenAd(number);
        EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd " + std::to_string(number)),
                  shows ? 2 : 1)
            << number;
    }
}

// Past and Now are due, so both advertisements show. OneMinuteAhead lies within 30 and within 10
// minutes and blocks both. TwoDaysAhead is 2880 minutes ahead, more than either spacing, so it is
// discarded and both show. The remaining cases are texts the reader must refuse, among them a
// well-formed date that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredTime,
    ::testing::Values(
        StoredCase{"Past", [](UtcSeconds now) { return FormatUtc(now - 60); }, true, true},
        StoredCase{"Now", [](UtcSeconds now) { return FormatUtc(now); }, true, true},
        StoredCase{"OneMinuteAhead", [](UtcSeconds now) { return FormatUtc(now + 60); }, false,
                   false},
        StoredCase{"TwoDaysAhead", [](UtcSeconds now) { return FormatUtc(now + 2 * 86'400); }, true,
                   true},
        StoredCase{"Garbage", [](UtcSeconds) { return std::string("soon"); }, true, false},
        StoredCase{"Empty", [](UtcSeconds) { return std::string(); }, true, false},
        StoredCase{"NoSuchDay", [](UtcSeconds) { return std::string("2025-02-30T00:00:00Z"); },
                   true, false},
        StoredCase{"LocalTimeForm",
                   [](UtcSeconds now) {
                       // Apart from its last character this is a valid time one minute ahead. A
                       // reader that ignored the ending would block advertisement 0, so the
                       // expected showing proves that the final Z is required.
                       std::string t = FormatUtc(now + 60);
                       t.back() = '+';
                       return t;
                   },
                   true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceCallManager, AStoredTimeOfAnotherTypeCountsAsAbsent) {
    Bridge b;
    // The key exists but holds a number, so a mere test for the key's presence would not be enough
    // to decide that a time is stored.
    b.prefs.SetInt("WelcomeTime-0", 99);
    b.device.ShowFullScreenAd(0);
    EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd 0"), 1);
    EXPECT_TRUE(ParseUtc(b.Stored(0)).has_value()) << "replaced by a readable time";
}

TEST(DeviceCallManager, AnAdvertisementThatIsNotReadyIsSkippedWithoutTouchingItsTime) {
    Bridge b;
    b.binding.ready = {false, false, false};
    for (int n = 0; n < 3; ++n)
        b.device.ShowFullScreenAd(n);
    EXPECT_EQ(b.binding.record.Count("ShowFullScreenAd 0") +
                  b.binding.record.Count("ShowFullScreenAd 1") +
                  b.binding.record.Count("ShowFullScreenAd 2"),
              0);
    // Readiness is checked before the stored time. Otherwise an advertisement that never showed
    // would start a spacing, and advertisement 1 would begin its first wait, which normally needs
    // no showing.
    EXPECT_FALSE(b.prefs.HasKey("WelcomeTime-0"));
    EXPECT_FALSE(b.prefs.HasKey("WelcomeTime-1"));
    EXPECT_EQ(b.lines.back(), "device ad ShowFullScreenAd 2 not-ready");
}

TEST(DeviceCallManager, WithoutConsentNoAdvertisementCallReachesTheDeviceUntilConsentIsGiven) {
    Bridge b;
    b.privacy.initialized = false;
    b.device.ShowBannerAd(0);
    b.device.LoadFullScreenAd(0);
    b.device.LoadAD();
    for (int n = 0; n < 3; ++n)
        b.device.ShowFullScreenAd(n);
    // Without consent the answer is false and the device is not asked, as the empty list of calls
    // below confirms.
    EXPECT_FALSE(b.device.IsFullScreenAdAvailable(0));
    b.device.RemoveBannerAd(0);
    // The message is evaluated only when the check fails, that is when the list has an element, so
    // front() is never called on an empty list.
    EXPECT_TRUE(b.AdCalls().empty()) << b.AdCalls().front();
    EXPECT_FALSE(b.prefs.HasKey("WelcomeTime-0"));
    EXPECT_FALSE(b.prefs.HasKey("WelcomeTime-1"));
    EXPECT_EQ(b.lines.back(), "device ad RemoveBannerAd 0 no-consent");
    // Consent given later takes effect at the next moment.
    b.privacy.initialized = true;
    b.device.ShowBannerAd(0);
    b.device.ShowFullScreenAd(0);
    // Once consent is there, the bridge asks for availability before it shows. Advertisement 0
    // passes at once because the refused requests stored no time.
    EXPECT_EQ(b.AdCalls(), (std::vector<std::string>{"ShowBannerAd 0", "IsFullScreenAdAvailable 0",
                                                     "ShowFullScreenAd 0"}));
}

/// The consent plug-in's answers and whether the privacy button shows.
struct PrivacyCase {
    const char* name;
    bool initialized;
    bool eu;
    bool shown;
};

class Privacy : public ::testing::TestWithParam<PrivacyCase> {};

TEST_P(Privacy, TheButtonShowsOnlyToInitialisedUsersUnderTheEuropeanRules) {
    Bridge b;
    b.privacy.initialized = GetParam().initialized;
    b.privacy.eu = GetParam().eu;
    platform::Node panel("OptionMenu");
    PrivacyButton button(panel.AddChild("PrivacyButton"), b.device);
    EXPECT_FALSE(button.shown()) << "hidden until its panel shows";
    button.OnEnable();
    EXPECT_EQ(button.shown(), GetParam().shown);
    // The initialised flag is checked first and cuts the question short: 0 calls to IsEU without
    // it and 1 with it.
    EXPECT_EQ(b.privacy.record.Count("IsEU"), GetParam().initialized ? 1 : 0)
        << "asked only once initialised";
    // The handler passes the request on whether or not the button is shown. This runs in the
    // hidden cases too, and the count is 1 in each.
    button.OnClickChangePrivacy();
    EXPECT_EQ(b.privacy.record.Count("ChangePrivacy"), 1);
    // Asked afresh each time the panel shows.
    b.privacy.initialized = b.privacy.eu = true;
    button.OnEnable();
    EXPECT_TRUE(button.shown());
}

// NotInitialised has the European answer set, so only the missing initialisation can be what hides
// the button there.
INSTANTIATE_TEST_SUITE_P(Answers, Privacy,
                         ::testing::Values(PrivacyCase{"NotInitialised", false, true, false},
                                           PrivacyCase{"OutsideTheUnion", true, false, false},
                                           PrivacyCase{"InTheUnion", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceCallManager, OnlyStorePagesOfPlainIdentifiersAndTheFixedPagesAreOpened) {
    Bridge b;
    b.device.WriteReview();
    b.device.OpenOtherGameLink("org.skyrace.kites");
    b.device.OpenAllOtherGameLinks();
    b.device.OpenFacebookLink();
    for (const char* bad : {"", "x y", "https://elsewhere.example/", "a;rm -rf ~", "../../etc",
                            "id\nOpenLink", "Ωmega"}) {
        b.device.OpenOtherGameLink(bad);
    }
    std::vector<std::string> opened;
    // Collects the calls that open something and compares them as a whole. The seven refused
    // identifiers must leave no entry, and the four accepted requests must appear in order.
    for (const RecordedCall& c : b.binding.record.calls) {
        if (c.text.rfind("OpenLink ", 0) == 0 || c.text == "OpenFacebookPage")
            opened.push_back(c.text);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "OpenLink https://store.skyrace.example/app/org.skyrace.game",
                          "OpenLink https://store.skyrace.example/app/org.skyrace.kites",
                          "OpenLink https://store.skyrace.example/publisher", "OpenFacebookPage"}));
    EXPECT_EQ(b.lines.back(), "device OpenOtherGameLink refused");
}

TEST(DeviceCallManager, TheBackKeyGoesToTheRunningScenesHandlerOnly) {
    Bridge b;
    int pressed = 0;
    // The handler is still unset, so the bridge has to test it before calling. Neither this press
    // nor the update without a press below may add to the count.
    b.device.Update(0, true);  // no scene: nothing
    b.device.backKey = [&] { ++pressed; };
    b.device.Update(0, false);
    b.device.Update(0, true);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(b.lines.back(), "device BackKey");
}

TEST(DeviceCallManager,
     BackFromTheBackgroundTheScreenStaysAwakeAndTheAdvertIsPreloadedTwoSecondsLater) {
    Bridge b;
    // The bridge learns the time from the arguments in microseconds, so the virtual clock stands
    // still here. The return at 10 s makes the preload due at 12 s: not at 11.9 s, at exactly 12
    // s, and not again at 13 s.
    b.device.OnApplicationPause(true, 0);
    EXPECT_EQ(b.binding.record.calls.back().text, "KeepScreenOn false");
    b.device.Update(10'000'000, false);
    EXPECT_EQ(b.binding.record.Count("LoadFullScreenAd 0"), 0) << "nothing while away";
    b.device.OnApplicationPause(false, 10'000'000);
    EXPECT_EQ(b.binding.record.calls.back().text, "KeepScreenOn true");
    b.device.Update(11'900'000, false);
    EXPECT_EQ(b.binding.record.Count("LoadFullScreenAd 0"), 0);
    b.device.Update(12'000'000, false);
    b.device.Update(13'000'000, false);
    EXPECT_EQ(b.binding.record.Count("LoadFullScreenAd 0"), 1) << "once, 2 s after the return";
}

TEST(DeviceCallManager, QuittingAndTheConnectionQuestionReachTheDevice) {
    Bridge b;
    bool quit = false;
    // The recording device hands the quit request to this callback, so the test process goes on.
    b.binding.onQuit = [&] { quit = true; };
    b.binding.reachable = false;
    EXPECT_TRUE(b.device.noInternetConnection());
    EXPECT_EQ(b.lines.back(), "device noInternetConnection true");
    b.device.ApplicationExit();
    EXPECT_TRUE(quit);
    EXPECT_EQ(b.lines.back(), "device ApplicationExit");
}

/// A text and the time it names, or -1 when it must be unreadable.
struct UtcCase {
    const char* name;
    const char* text;
    // -1 can serve as the mark for unreadable because the earliest time the text form can hold is
    // 0.
    UtcSeconds value;
};

class UtcText : public ::testing::TestWithParam<UtcCase> {};

TEST_P(UtcText, IsReadExactlyInTheFormItIsWritten) {
    const std::optional<UtcSeconds> t = ParseUtc(GetParam().text);
    if (GetParam().value < 0) {
        EXPECT_FALSE(t.has_value());
        return;
    }
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, GetParam().value);
    // Formatting the time read must give back the same text, so reader and writer can't drift
    // apart.
    EXPECT_EQ(FormatUtc(*t), GetParam().text);
}

// LeapDay by hand: 19,782 days * 86,400 = 1,709,164,800, plus 45,296 for 12:34:56, gives
// 1,709,210,096. The refused texts cover days missing from the calendar, fields out of range and
// deviations in form. SignedField matters because common number parsers accept "+1".
INSTANTIATE_TEST_SUITE_P(
    Texts, UtcText,
    ::testing::Values(UtcCase{"Epoch", "1970-01-01T00:00:00Z", 0},
                      UtcCase{"NewYear2025", "2025-01-01T00:00:00Z", 1'735'689'600},
                      UtcCase{"LeapDay", "2024-02-29T12:34:56Z", 1'709'210'096},
                      UtcCase{"LastSecond", "9999-12-31T23:59:59Z", 253'402'300'799},
                      UtcCase{"NoLeapDay", "2023-02-29T00:00:00Z", -1},
                      UtcCase{"April31", "2025-04-31T00:00:00Z", -1},
                      UtcCase{"Month13", "2025-13-01T00:00:00Z", -1},
                      UtcCase{"Hour24", "2025-01-01T24:00:00Z", -1},
                      UtcCase{"LeapSecond", "2016-12-31T23:59:60Z", -1},
                      UtcCase{"BeforeEpoch", "1969-12-31T23:59:59Z", -1},
                      UtcCase{"SpaceForT", "2025-01-01 00:00:00Z", -1},
                      UtcCase{"NoZone", "2025-01-01T00:00:00", -1},
                      UtcCase{"Trailing", "2025-01-01T00:00:00Z ", -1},
                      UtcCase{"SignedField", "2025-+1-01T00:00:00Z", -1}, UtcCase{"Empty", "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UtcTextForm, OutOfRangeTimesAreWrittenAtTheNearestEnd) {
    EXPECT_EQ(FormatUtc(-5), "1970-01-01T00:00:00Z");
    // The form has four digits for the year, so a larger time stops at the last second of 9999
    // instead of widening the text.
    EXPECT_EQ(FormatUtc(INT64_MAX), "9999-12-31T23:59:59Z");
}

TEST(LocaleLanguage, TheFirstSetOfLcAllLcMessagesAndLangNamesTheLanguage) {
    const auto language = [](const char* all, const char* messages, const char* lang) {
        // The environment is handed in as a lookup function, so the cases need not change the
        // variables of the test process. Any name other than the first two is answered with the
        // value for LANG.
        return LanguageOfEnvironment([&](const char* name) -> const char* {
            const std::string_view n = name;
            return n == "LC_ALL" ? all : n == "LC_MESSAGES" ? messages : lang;
        });
    };
    EXPECT_EQ(language(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(language(nullptr, nullptr, "zh_TW.UTF-8"), 1);
    EXPECT_EQ(language(nullptr, "zh_CN.UTF-8", "zh_TW.UTF-8"), 2);
    // The first set variable decides even when it names no Chinese locale: LC_ALL gives 0 and the
    // Chinese values behind it are not consulted.
    EXPECT_EQ(language("en_GB.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8"), 0);
    EXPECT_EQ(language("", "zh_HK", "en_US"), 1) << "an empty setting counts as unset";
}

}  // namespace
}  // namespace skyrace::device
