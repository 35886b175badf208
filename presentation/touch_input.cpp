/*
 * Filters the frame's taps and turns each remaining one into a ray that looks for a piece. Update
 * needs an attached match; TouchedScreen casts ever wider spheres and stops at the first radius
 * that finds a fitting piece.
 */
#include "presentation/touch_input.hpp"

#include "core/chess_info.hpp"

namespace skyrace::presentation {

void TouchInput::Update(const platform::GestureInput& input) {
    if (match_ == nullptr || !match_->centre.isTouchEnable) return;
    for (const platform::Tap& tap : input.taps()) {
        // Only the tapping finger may touch the screen.
        if (input.fingerCount() == 1 && tap.position.y > bottomRange) TouchedScreen(tap.position);
    }
}

core::ChessInfo* TouchInput::TouchedScreen(glm::vec2 p) {
    if (match_ == nullptr) return nullptr;
    // From under the board no piece can be picked.
    if (camera_.node().localPosition().y <= 0.0f) return nullptr;
    touchedRay_ = camera_.ScreenPointToRay(p);
    const int colour = match_->context.touchColor;
    for (int step = 0; step < 10; ++step) {
        const float radius = 0.01f + 0.1f * static_cast<float>(step);
        // Emptied for each radius, while the vector keeps its storage for the next cast.
        hits_.clear();
        platform::SphereCastAll(root_, touchedRay_, radius, 300.0f, ~0u, hits_);
        core::ChessInfo* best = nullptr;
        float nearest = 0.0f;
        for (const platform::CastHit& hit : hits_) {
            auto* piece = hit.node->GetBehaviour<core::ChessInfo>();
            // Hits without a piece or of another colour are skipped, not treated as blocking, so a
            // fitting piece behind them can still be picked.
            if (piece == nullptr || piece->chessColor != colour) continue;
            if (best == nullptr || hit.distance < nearest) {
                best = piece;
                nearest = hit.distance;
            }
        }
        if (best != nullptr) {
            best->UserTouched();
            return best;
        }
    }
    return nullptr;
}

}  // namespace skyrace::presentation
