#pragma once
// Shape and material numbers that the match core puts on scene nodes; the renderer maps them to
// meshes and materials it makes. Board shapes are the cells' element types.
namespace skyrace::core::render_ids {

inline constexpr int kShapeChess = 8;   // a piece
inline constexpr int kShapeMarker = 9;  // the selection marker under a picked piece
inline constexpr int kShapeLabel = 10;  // the number label beside a piece

/// Board material of a colour in a colour scheme (0..7).
[[nodiscard]] constexpr int BoardMaterial(int color, int scheme) {
    return color + 4 * scheme;
}
/// Piece material of a colour in a colour scheme (8..15).
[[nodiscard]] constexpr int ChessMaterial(int color, int scheme) {
    return 8 + color + 4 * scheme;
}

}  // namespace skyrace::core::render_ids
