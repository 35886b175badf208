#pragma once
// The procedural art of the match: meshes for the seven board element kinds (bevelled tiles),
// the piece with its selection marker and number label, the die with its six faces, the board's
// base plate; the board and piece materials of both colour schemes; the die, number and
// background pictures. Everything is made by this code at start-up, nothing is loaded.
#include <glm/glm.hpp>

#include <array>
#include <vector>

#include "platform/image.hpp"
#include "platform/mesh.hpp"
#include "platform/renderer.hpp"

namespace skyrace::presentation {

/// Base colours per colour scheme and colour (Red, Green, Blue, Yellow). Scheme 0 is saturated,
/// scheme 1 softer; both keep each colour's dominant channel clear.
[[nodiscard]] glm::vec3 SchemeColour(int scheme, int colour);

/// Board element meshes, by element type 1..7 (airport .. fly-path graphic). Cell tiles lie on
/// the board plate with their top at kTileTop; pieces stand 0.2 above their reference height.
inline constexpr float kTileTop = 0.45f;
inline constexpr float kPlateTop = 0.30f;
[[nodiscard]] platform::MeshData MakeElementMesh(int elementType);
/// The piece: a bevelled token with a little plane on top; its base lies 0.2 below its origin
/// and it is 0.37 tall, so stacked pieces 0.375 apart just touch. With `mark` a colour, the top
/// also carries that colour's mark (ColourMarkOutline) in a deep shade of its colour.
[[nodiscard]] platform::MeshData MakeChessMesh(int mark = -1);
/// The colour-blind mark of a colour, seen from above (x, z): Red a circle, Green a triangle,
/// Blue a square, Yellow a star. They differ in outline, not in a turn (a square and a diamond
/// would look alike on pieces turned to their cells), and are star-shaped about the middle.
[[nodiscard]] std::vector<glm::vec2> ColourMarkOutline(int colour);
/// That mark as a picture, white on clear (for the HUD's tags: art::kTextureColourMarkFirst).
[[nodiscard]] platform::Image MakeColourMarkTexture(int colour);
[[nodiscard]] platform::MeshData MakeMarkerMesh();
/// The stack count badge: a camera-facing square kBadgeSize across. Its node stands kBadgeSide
/// to the side of its piece, so that the badge lies within the piece's cell.
inline constexpr float kBadgeSize = 0.6f;
inline constexpr float kBadgeSide = -0.58f;
[[nodiscard]] platform::MeshData MakeLabelMesh();
/// A unit die. Face n's pips are on the side that the die view's rotation for n turns towards
/// a camera looking along +z: 1 on +y, 2 on +x, 3 on +z, 4 on -x, 5 on -z, 6 on -y.
[[nodiscard]] platform::MeshData MakeDieMesh();
/// The side of the die (outward normal in the die's own space) carrying face `face` 1..6.
[[nodiscard]] glm::vec3 DieFaceNormal(int face);
[[nodiscard]] platform::MeshData MakeBoardBaseMesh();

[[nodiscard]] platform::Image MakeDieTexture();
[[nodiscard]] platform::Image MakeNumberTexture(int number);
/// Light-theme background picture n (0..19): a sky in one of several moods; or the dark one.
[[nodiscard]] platform::Image MakeBackground(int n, int width = 512, int height = 288);
[[nodiscard]] platform::Image MakeDarkBackground(int width = 512, int height = 288);

/// Puts every shape, material and picture above into the renderer's tables (the dark
/// background included; the light one comes from InstallBackground).
void InstallBoardArt(platform::Renderer& renderer);
/// Makes light-theme background picture n (0..19) the one in use.
void InstallBackground(platform::Renderer& renderer, int n);

}  // namespace skyrace::presentation
