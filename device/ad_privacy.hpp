#pragma once
// The advertising consent bridge: the native consent plug-in settles the user's consent for the
// advertising networks, and its "initialised" answer is the switch for all advertising. Every
// answer is asked afresh when needed, so consent given later takes effect at the next moment.
//
// Bindings: NoConsent (the desktop: consent is never initialised, so advertising stays off and
// the privacy button hidden) and RecordingPrivacy (the tests', which plays the plug-in's answers).
namespace skyrace::device {

class AdPrivacy {
  public:
    virtual ~AdPrivacy() = default;
    /// Starts the consent request (the plug-in asks the user if needed); once per app run.
    virtual void StartRequestAdNetworkConsent() = 0;
    /// Lets the user change the choice.
    virtual void ChangePrivacy() = 0;
    /// Consent handling is complete and advertising may be used.
    [[nodiscard]] virtual bool IsInitialized() = 0;
    /// The user falls under the European consent rules.
    [[nodiscard]] virtual bool IsEU() = 0;
    /// A debugging switch: the plug-in treats the user as in the European Union. Not called by
    /// the game.
    virtual void ConsentDebugIsEU(bool state) = 0;
};

/// Where no consent plug-in exists: never initialised, never in the European Union.
class NoConsent final : public AdPrivacy {
  public:
    void StartRequestAdNetworkConsent() override {}
    void ChangePrivacy() override {}
    [[nodiscard]] bool IsInitialized() override { return false; }
    [[nodiscard]] bool IsEU() override { return false; }
    void ConsentDebugIsEU(bool /*state*/) override {}
};

}  // namespace skyrace::device
