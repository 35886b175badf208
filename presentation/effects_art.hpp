#pragma once
// The art of the capture effects, made by code: the laser beam (two crossed strips along +z,
// one unit long, scaled to the beam's length), the light ball, and the soft round puff that
// fire and smoke bursts are made of (a camera-facing disc); their materials and pictures.
#include "platform/image.hpp"
#include "platform/mesh.hpp"
#include "platform/renderer.hpp"

namespace skyrace::presentation {

[[nodiscard]] platform::MeshData MakeBeamMesh();
[[nodiscard]] platform::MeshData MakeBallMesh();
[[nodiscard]] platform::MeshData MakePuffMesh();
/// Bright streaks along the picture's height (the beam's length), repeating so it can scroll.
[[nodiscard]] platform::Image MakeBeamTexture();
/// A round spot, white, its alpha falling off softly from the middle.
[[nodiscard]] platform::Image MakePuffTexture();

/// Puts the effects' shapes, materials and pictures into the renderer's tables.
void InstallEffectsArt(platform::Renderer& renderer);

}  // namespace skyrace::presentation
