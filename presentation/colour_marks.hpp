#pragma once
// Colour-blind marks: each colour's pieces carry a dark mark on top besides their colour (Red
// a circle, Green a triangle, Blue a square, Yellow a star), so colours can be told apart by
// shape alone. On by default; the stored integer "ColourMarksOff" = 1 turns them off (an absent
// key reads as 0: marks on). The marks are the pieces' shapes, so they cost nothing to draw.
#include <string_view>

#include "core/match.hpp"
#include "platform/preferences.hpp"

namespace skyrace::presentation {

inline constexpr std::string_view kColourMarksOffKey = "ColourMarksOff";

/// Whether the stored preferences want the marks (every value but 1 does).
[[nodiscard]] bool ColourMarksOn(const platform::Preferences& preferences);

/// Gives every piece of the match its marked shape, or the plain one. Pieces come into being
/// when the colours are made available, so a scene calls this every frame before drawing.
void ApplyColourMarks(core::Match& match, bool on);

}  // namespace skyrace::presentation
