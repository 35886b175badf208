/*
 * Reads the stored choice about marks, and sets the pieces' render shapes according to a given
 * flag.
 */
#include "presentation/colour_marks.hpp"

#include "core/chess_info.hpp"
#include "core/player_control.hpp"
#include "core/render_ids.hpp"
#include "presentation/art_ids.hpp"

namespace skyrace::presentation {

bool ColourMarksOn(const platform::Preferences& preferences) {
    return preferences.GetInt(kColourMarksOffKey) != 1;
}

void ApplyColourMarks(core::Match& match, bool on) {
    for (auto& player : match.control.player) {
        const int shape =
            on ? art::MarkedChessShape(player->playerColor) : core::render_ids::kShapeChess;
        // Slots without a piece yet are skipped; a later call reaches them once they are filled.
        for (core::ChessInfo* piece : player->chess) {
            if (piece != nullptr) piece->node().render.shape = shape;
        }
    }
}

}  // namespace skyrace::presentation
