#pragma once
// The SDL binding of the gesture facility: drains SDL's event queue each frame into a
// GestureInput. Touch fingers become fingers (the synthetic mouse events SDL makes from touches
// are dropped), the mouse acts as one finger, Escape and the Android back key are the back key.
// A window close request is reported through quitRequested().
#include "platform/clock.hpp"
#include "platform/input.hpp"

namespace skyrace::platform::sdl {

class SdlInput final : public GestureInput {
  public:
    /// Starts a frame: closes the previous one and takes every pending event. `screenHeight` is
    /// the drawable height in pixels (SDL counts y downwards; the game counts it upwards).
    void Poll(Micros now, int screenWidth, int screenHeight);
    /// Waits up to `milliseconds` for an event without taking it (the loop's idle sleep).
    static bool WaitForEvent(int milliseconds);

    [[nodiscard]] bool quitRequested() const { return quit_; }
    /// The window changed size or was uncovered since the last Poll: draw again.
    [[nodiscard]] bool exposed() const { return exposed_; }
    /// The window was minimised (1) or restored from it (0) since the last Poll; -1: neither.
    [[nodiscard]] int minimised() const { return minimised_; }

  private:
    bool quit_ = false;
    bool exposed_ = false;
    int minimised_ = -1;
};

}  // namespace skyrace::platform::sdl
