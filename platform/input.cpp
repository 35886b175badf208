/*
 * Turns key, touch and mouse events into state that can be read once per frame. BeginFrame has to
 * run before the events of a frame are fed in, because it clears what the last frame gathered and
 * makes the current finger positions the reference for movement. Mouse buttons other than the
 * middle one drive a finger with the id kMouseFinger, so mouse and touch share the same tap and
 * movement code. The pan, pinch and twist helpers compare each finger's position with its previous
 * one and so describe one frame's change.
 */
#include "platform/input.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace skyrace::platform {

bool KeyFromName(std::string_view name, Key& key) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (const KeyName& k : kKeyNames) {
        if (k.name.size() != name.size()) continue;
        // The size check above keeps this comparison from reading past the end of k.name. When
        // nothing matches, `key` is left as it was.
        if (std::equal(name.begin(), name.end(), k.name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            key = k.key;
            return true;
        }
    }
    return false;
}

void GestureInput::KeyPress(Key key) {
    activity_ = true;
    keys_.push_back(key);
    // Escape is recorded both as a key and as the back request.
    if (key == Key::Escape) back_ = true;
}

Finger* GestureInput::FindFinger(std::int64_t id) {
    for (Finger& f : fingers_) {
        // A lifted finger stays listed until the next BeginFrame, so an id reused within the same
        // frame must not find it and starts a new finger instead.
        if (f.id == id && f.phase != FingerPhase::Ended) return &f;
    }
    return nullptr;
}

void GestureInput::FingerDown(std::int64_t id, glm::vec2 position, Micros now) {
    activity_ = true;
    if (Finger* f = FindFinger(id)) {
        f->position = position;  // a repeated down: treat as a move
        return;
    }
    Finger f;
    f.id = id;
    f.position = f.previous = f.start = position;
    f.startTime = now;
    f.phase = FingerPhase::Began;
    fingers_.push_back(f);
}

void GestureInput::FingerMove(std::int64_t id, glm::vec2 position) {
    activity_ = true;
    if (Finger* f = FindFinger(id)) {
        f->position = position;
        // The farthest distance from the start, not the current one: a finger that strays beyond
        // kTapSlop and returns is still no tap.
        f->travel = std::max(f->travel, glm::length(position - f->start));
        // Began survives moves within the same frame, so a reader that looks once per frame does
        // not miss the touch.
        if (f->phase != FingerPhase::Began) f->phase = FingerPhase::Moved;
    }
}

void GestureInput::FingerUp(std::int64_t id, glm::vec2 position, Micros now) {
    activity_ = true;
    Finger* f = FindFinger(id);
    if (f == nullptr) return;
    f->position = position;
    f->travel = std::max(f->travel, glm::length(position - f->start));
    // A finger that goes down and up within one frame shows only Ended, but its tap is still
    // recorded below.
    f->phase = FingerPhase::Ended;
    if (now - f->startTime <= kTapTime && f->travel < kTapSlop) {
        taps_.push_back(Tap{id, position});
    }
}

void GestureInput::MouseFingerUpdate(glm::vec2 position, Micros now) {
    // Both buttons share one finger: pressing the second while the first is held only moves it,
    // and it lifts when the last one is released.
    const bool held = buttons_[0] || buttons_[1];
    Finger* f = FindFinger(kMouseFinger);
    if (held && f == nullptr) {
        FingerDown(kMouseFinger, position, now);
    } else if (!held && f != nullptr) {
        FingerUp(kMouseFinger, position, now);
    } else if (f != nullptr) {
        FingerMove(kMouseFinger, position);
    }
}

void GestureInput::MouseMove(glm::vec2 position) {
    activity_ = true;
    mousePresent_ = true;
    mouse_ = position;
    if (FindFinger(kMouseFinger) != nullptr) FingerMove(kMouseFinger, position);
}

void GestureInput::MouseButtonEvent(MouseButton button, bool down, glm::vec2 position, Micros now) {
    activity_ = true;
    mousePresent_ = true;
    mouse_ = position;
    buttons_[static_cast<int>(button)] = down;
    if (button != MouseButton::Middle) MouseFingerUpdate(position, now);
}

void GestureInput::MouseWheel(glm::vec2 scroll) {
    activity_ = true;
    mousePresent_ = true;
    wheel_ += scroll;
}

void GestureInput::BeginFrame() {
    std::erase_if(fingers_, [](const Finger& f) { return f.phase == FingerPhase::Ended; });
    for (Finger& f : fingers_) {
        // Done once per frame, so several moves add up: steps of 3 and 4 pixels in one direction
        // read as 7.
        f.previous = f.position;
        f.phase = FingerPhase::Stationary;
    }
    // Held buttons and the mouse position are not reset here, since they last across frames.
    taps_.clear();
    keys_.clear();
    wheel_ = glm::vec2(0.0f);
    back_ = false;
    activity_ = false;
}

glm::vec2 GestureInput::MeanMovement(std::span<const Finger> fingers) {
    if (fingers.empty()) return glm::vec2(0.0f);
    glm::vec2 sum(0.0f);
    for (const Finger& f : fingers)
        sum += f.position - f.previous;
    return sum / static_cast<float>(fingers.size());
}

namespace {
struct Spread {
    glm::vec2 now{0.0f}, before{0.0f};  // centres
};
Spread Centres(std::span<const Finger> fingers) {
    Spread c;
    for (const Finger& f : fingers) {
        c.now += f.position;
        c.before += f.previous;
    }
    // Divides by the count, so callers must pass at least one finger; both return early below two.
    c.now /= static_cast<float>(fingers.size());
    c.before /= static_cast<float>(fingers.size());
    return c;
}
}  // namespace

float GestureInput::PinchRatio(std::span<const Finger> fingers) {
    if (fingers.size() < 2) return 1.0f;
    const Spread c = Centres(fingers);
    float now = 0.0f, before = 0.0f;
    for (const Finger& f : fingers) {
        now += glm::length(f.position - c.now);
        before += glm::length(f.previous - c.before);
    }
    // Fingers that sit on one spot have no usable spread, so the zoom stays as it is. Otherwise
    // the sums suffice, as the finger count cancels out: two fingers going from 100 to 150 pixels
    // apart give 1.5.
    if (before < 1e-3f || now < 1e-3f) return 1.0f;
    return now / before;
}

float GestureInput::Twist(std::span<const Finger> fingers) {
    if (fingers.size() < 2) return 0.0f;
    const Spread c = Centres(fingers);
    float sum = 0.0f;
    int counted = 0;
    for (const Finger& f : fingers) {
        const glm::vec2 a = f.previous - c.before, b = f.position - c.now;
        // A finger at the centre has no direction, so it is left out of the average as well as the
        // sum.
        if (glm::length(a) < 1e-3f || glm::length(b) < 1e-3f) continue;
        // Signed angle from a to b, wrapped to (-180, 180].
        sum += glm::degrees(std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b)));
        // From (1, 0) to (0, 1) counts as +90 degrees, so turning from +x towards +y is positive.
        ++counted;
    }
    return counted > 0 ? sum / static_cast<float>(counted) : 0.0f;
}

}  // namespace skyrace::platform
