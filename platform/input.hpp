#pragma once
// The touch gesture facility: fingers, taps and the gestures made of them (mean movement, pinch
// ratio, twist), the mouse and the back key. Screen positions are in pixels with the origin at
// the bottom-left corner, y up, as the cameras use them.
//
// `GestureInput` holds the state and computes the gestures; bindings feed it raw events (the SDL
// binding from its event queue, the scripted binding from a test) and call BeginFrame once per
// frame before the game reads it.
#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"

namespace skyrace::platform {

enum class FingerPhase : std::uint8_t { Began, Moved, Stationary, Ended };

struct Finger {
    std::int64_t id = 0;
    glm::vec2 position{0.0f};
    glm::vec2 previous{0.0f};  // position at the start of this frame's events
    glm::vec2 start{0.0f};
    Micros startTime = 0;
    float travel = 0.0f;  // longest distance from the start so far, pixels
    FingerPhase phase = FingerPhase::Began;
};

struct Tap {
    std::int64_t finger = 0;
    glm::vec2 position{0.0f};
};

enum class MouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2 };

/// The mouse acts as finger kMouseFinger while its left or right button is held, so a desktop
/// plays like a touch screen.
inline constexpr std::int64_t kMouseFinger = -1;

/// The keys the game reacts to (keyboard play, help, fullscreen). Bindings map their own key
/// codes to these; scripts name them by the SDL key names of kKeyNames.
enum class Key : std::uint8_t {
    Space,
    Return,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Number1,
    Number2,
    Number3,
    Number4,
    Escape,
    Home,
    F1,
    F11,
    // Letters of the developer tools (pictures and the frame-rate readout).
    C,
    F,
    Q,
    S,
};

/// A key and the name SDL gives it ("Space", "Return", "Left", "1", "Escape", "F11" ...).
struct KeyName {
    Key key;
    std::string_view name;
};
inline constexpr KeyName kKeyNames[] = {
    {Key::Space, "Space"},
    {Key::Return, "Return"},
    {Key::Return, "Keypad Enter"},
    {Key::Tab, "Tab"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::Number1, "1"},
    {Key::Number2, "2"},
    {Key::Number3, "3"},
    {Key::Number4, "4"},
    {Key::Number1, "Keypad 1"},
    {Key::Number2, "Keypad 2"},
    {Key::Number3, "Keypad 3"},
    {Key::Number4, "Keypad 4"},
    {Key::Escape, "Escape"},
    {Key::Escape, "AC Back"},
    {Key::Home, "Home"},
    {Key::F1, "F1"},
    {Key::F11, "F11"},
    {Key::C, "C"},
    {Key::F, "F"},
    {Key::Q, "Q"},
    {Key::S, "S"},
};

/// The key of an SDL key name, ignoring case as SDL does; false for a key the game ignores.
[[nodiscard]] bool KeyFromName(std::string_view name, Key& key);

class GestureInput {
  public:
    /// A press that lifts within this time and moves less than kTapSlop pixels is a tap.
    static constexpr Micros kTapTime = 400'000;
    static constexpr float kTapSlop = 12.0f;

    virtual ~GestureInput() = default;

    // Raw events, fed by a binding.
    void FingerDown(std::int64_t id, glm::vec2 position, Micros now);
    void FingerMove(std::int64_t id, glm::vec2 position);
    void FingerUp(std::int64_t id, glm::vec2 position, Micros now);
    void MouseMove(glm::vec2 position);
    void MouseButtonEvent(MouseButton button, bool down, glm::vec2 position, Micros now);
    void MouseWheel(glm::vec2 scroll);
    void BackKey() { back_ = true; }
    /// A key was pressed (Escape also counts as the back key).
    void KeyPress(Key key);
    void SetMousePresent(bool present) { mousePresent_ = present; }

    /// Closes the previous frame: drops fingers that ended, clears taps, wheel and back key,
    /// and makes the current positions the reference for this frame's movement.
    void BeginFrame();

    // What the game reads during a frame.
    /// Fingers touching this frame, including those lifted during it (phase Ended).
    [[nodiscard]] std::span<const Finger> fingers() const { return fingers_; }
    [[nodiscard]] std::size_t fingerCount() const { return fingers_.size(); }
    [[nodiscard]] std::span<const Tap> taps() const { return taps_; }
    /// Mean movement of the fingers since the previous frame, pixels.
    [[nodiscard]] static glm::vec2 MeanMovement(std::span<const Finger> fingers);
    /// Current spread of the fingers about their centre divided by the previous spread; 1 for
    /// fewer than two fingers or no spread.
    [[nodiscard]] static float PinchRatio(std::span<const Finger> fingers);
    /// Mean turn of the fingers about their centre since the previous frame, degrees,
    /// counter-clockwise on screen positive; 0 for fewer than two fingers.
    [[nodiscard]] static float Twist(std::span<const Finger> fingers);

    [[nodiscard]] bool mousePresent() const { return mousePresent_; }
    [[nodiscard]] bool mouseHeld(MouseButton b) const { return buttons_[static_cast<int>(b)]; }
    [[nodiscard]] glm::vec2 mousePosition() const { return mouse_; }
    /// Wheel movement this frame (y: positive away from the user).
    [[nodiscard]] glm::vec2 wheel() const { return wheel_; }
    /// The back key (Escape on desktop) was pressed this frame.
    [[nodiscard]] bool backPressed() const { return back_; }
    /// Keys pressed this frame, in order.
    [[nodiscard]] std::span<const Key> keys() const { return keys_; }
    /// Something arrived since the last BeginFrame (the loop must not sleep through it).
    [[nodiscard]] bool activity() const { return activity_; }

  private:
    Finger* FindFinger(std::int64_t id);
    void MouseFingerUpdate(glm::vec2 position, Micros now);

    std::vector<Finger> fingers_;
    std::vector<Tap> taps_;
    std::vector<Key> keys_;
    glm::vec2 mouse_{0.0f};
    glm::vec2 wheel_{0.0f};
    bool buttons_[3] = {false, false, false};
    bool mousePresent_ = false;
    bool back_ = false;
    bool activity_ = false;
};

/// The scripted binding for tests: a test plays fingers, the mouse and keys through the raw
/// event calls or the helpers below, frame by frame, with a time it controls.
class ScriptedInput final : public GestureInput {
  public:
    /// A whole tap at one point: down and up within one frame.
    void ScriptTap(glm::vec2 position) {
        FingerDown(nextId_, position, now);
        FingerUp(nextId_++, position, now);
    }
    Micros now = 0;

  private:
    std::int64_t nextId_ = 1000;
};

}  // namespace skyrace::platform
