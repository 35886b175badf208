#pragma once
// Shape, material and picture numbers of the presentation's own art, beside the ones the match
// core puts on its nodes (core/render_ids.hpp: board shapes 1..7, piece 8, marker 9, label 10;
// board materials 0..7, piece materials 8..15).
namespace skyrace::presentation::art {

// Shapes.
inline constexpr int kShapeDie = 11;
inline constexpr int kShapeBoardBase = 12;  // the plate the cells lie on
inline constexpr int kShapeTable = 13;      // the ground plane far below the board

// The capture effects' shapes (effects_art).
inline constexpr int kShapeBeam = 40;
inline constexpr int kShapeLightBall = 41;
inline constexpr int kShapePuff = 42;

/// The piece with its colour's colour-blind mark on top (colour 0..3).
inline constexpr int kShapeMarkedChessFirst = 46;
[[nodiscard]] constexpr int MarkedChessShape(int colour) {
    return kShapeMarkedChessFirst + colour;
}

// Materials.
inline constexpr int kMaterialMarker = 16;
inline constexpr int kMaterialDie = 17;
inline constexpr int kMaterialBoardBase = 18;  // + scheme (0..1)
inline constexpr int kMaterialTable = 20;
/// Number label materials for the numbers 2, 3 and 4 (entry n - 2 shows n).
inline constexpr int kMaterialLabelFirst = 21;
[[nodiscard]] constexpr int LabelMaterial(int number) {
    return kMaterialLabelFirst + number - 2;
}

// The capture effects' materials: the two beam strips have their own, so their pictures scroll.
inline constexpr int kMaterialBeam1 = 40;
inline constexpr int kMaterialBeam2 = 41;
inline constexpr int kMaterialLightBall = 42;
inline constexpr int kMaterialFire = 43;
inline constexpr int kMaterialSmoke = 44;
/// The board's plate in the dark themes: dark, so that the faintly lit cells stand out on it.
inline constexpr int kMaterialNightPlate = 45;

// Pictures.
inline constexpr int kTextureDie = 1;
inline constexpr int kTextureLabelFirst = 2;  // numbers 2..4
/// The light-theme background picture in use (one of kBackgroundPictures) and the dark one.
inline constexpr int kTextureBackground = 10;
inline constexpr int kTextureDarkBackground = 11;
inline constexpr int kBackgroundPictures = 20;
inline constexpr int kTextureBeam = 40;
inline constexpr int kTexturePuff = 41;
/// The colours' colour-blind marks, white on clear (colour 0..3).
inline constexpr int kTextureColourMarkFirst = 42;

}  // namespace skyrace::presentation::art
