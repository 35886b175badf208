#include "platform/sdl/sdl_input.hpp"

#include <SDL.h>

namespace skyrace::platform::sdl {

namespace {
constexpr float kLinesPerNotch = 3.0f;
}  // namespace

void SdlInput::Poll(Micros now, int screenWidth, int screenHeight) {
    BeginFrame();
    exposed_ = false;
    minimised_ = -1;
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    // Mouse coordinates are window points; on high-density screens the drawable is larger.
    int ww = 1, wh = 1;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? w / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? h / static_cast<float>(wh) : 1.0f;
    auto mouse = [&](int x, int y) { return glm::vec2(x * sx, h - y * sy); };
    auto touch = [&](float x, float y) { return glm::vec2(x * w, h - y * h); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    exposed_ = true;
                }
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = 1;
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) minimised_ = 0;
                break;
            case SDL_KEYDOWN:
                // The game's keys by SDL's own names, so scripts and the keyboard agree.
                if (Key key; !e.key.repeat && KeyFromName(SDL_GetKeyName(e.key.keysym.sym), key)) {
                    KeyPress(key);
                }
                break;
            case SDL_FINGERDOWN:
                FingerDown(static_cast<std::int64_t>(e.tfinger.fingerId),
                           touch(e.tfinger.x, e.tfinger.y), now);
                break;
            case SDL_FINGERMOTION:
                FingerMove(static_cast<std::int64_t>(e.tfinger.fingerId),
                           touch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                FingerUp(static_cast<std::int64_t>(e.tfinger.fingerId),
                         touch(e.tfinger.x, e.tfinger.y), now);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) MouseMove(mouse(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const MouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                                      : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                             : MouseButton::Left;
                MouseButtonEvent(b, e.type == SDL_MOUSEBUTTONDOWN, mouse(e.button.x, e.button.y),
                                 now);
                break;
            }
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                    // One notch scrolls three lines, as desktops count it; the game zooms only
                    // on scrolls of more than one line, so a notch of 1 would do nothing.
                    MouseWheel(kLinesPerNotch * glm::vec2(e.wheel.preciseX, e.wheel.preciseY));
                }
                break;
            default:
                break;
        }
    }
}

bool SdlInput::WaitForEvent(int milliseconds) {
    // With no event structure SDL waits without taking the event, so Poll still sees it.
    return SDL_WaitEventTimeout(nullptr, milliseconds > 0 ? milliseconds : 0) != 0;
}

}  // namespace skyrace::platform::sdl
