#pragma once
// Shader sources of the GL renderer. One source serves desktop GL 3.3 core and GLES 3.00: the
// renderer puts the matching #version line (and a precision line for GLES) in front.
namespace skyrace::platform::gl {

/// Most lights one draw is lit by; the renderer picks the strongest for each object and uses
/// the smallest shader variant that holds them (1, 2, 4 or 8 lights).
inline constexpr int kLightsPerDraw = 8;
/// Most lights one frame holds.
inline constexpr int kMaxLights = 128;

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kFlatVertex;
extern const char* const kFlatFragment;

}  // namespace skyrace::platform::gl
