/*
 * Assembles the scene around a match and keeps its look in step with theme and screen. The
 * constructor makes the camera rig, plate, lights and title without needing a match; CreateMatch
 * then builds the match under the same root, takes the board's outline and runs SetTheme and
 * SetScreenSize, which depend on those results. The scheme, materials, lights and title colour all
 * follow from theme_. BeforeDraw refreshes the marks and badges for the current view.
 */
#include "presentation/board_scene.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

#include "core/chess_info.hpp"
#include "core/player_control.hpp"
#include "core/render_ids.hpp"
#include "presentation/art_ids.hpp"
#include "presentation/board_art.hpp"
#include "presentation/colour_marks.hpp"
#include "presentation/pick_controls.hpp"

namespace skyrace::presentation {

namespace {
/// The colour scheme of a theme: theme 1 uses scheme 0, the others scheme 1.
int SchemeOf(int theme) {
    return theme == 1 ? 0 : 1;
}
}  // namespace

// The tangent of half the angle is the view's half-width at unit distance, and dividing it by the
// aspect gives the half-height: 90 degrees at aspect 2 gives twice atan(0.5), about 53.1 degrees.
// The lower bound on the aspect prevents a division by zero.
float VerticalFieldOfView(float hFieldOfView, float aspect) {
    const float h = glm::radians(hFieldOfView);
    return glm::degrees(2.0f * std::atan(std::tan(h * 0.5f) / std::max(aspect, 1e-3f)));
}

BoardScene::BoardScene(platform::Scheduler& scheduler, platform::Tweens& tweens,
                       platform::Random& random, int theme)
    : BoardScene(theme) {
    dice = std::make_unique<core::RollDice>(random);
    // The dice are made before this call because the match takes them by reference; this object
    // keeps owning them.
    CreateMatch(scheduler, tweens, rule, core::Ports::Null(), *dice, true);
}

BoardScene::BoardScene(int theme)
    : pivot(root.AddChild("Camera Pivot")),
      camera(pivot.AddChild("Main Camera").AddBehaviour<platform::Camera>()),
      uiRoot(root.AddChild("UI Root")),
      plate_(root.AddChild("Board Plate")) {
    theme_ = theme >= 0 && theme <= 3 ? theme : 0;
    plate_.render.shape = art::kShapeBoardBase;
    plate_.render.material = art::kMaterialBoardBase + SchemeOf(theme_);

    pivot.SetLocalRotation(platform::Yaw(kHomeAngle));
    platform::Node& cam = camera.node();
    cam.SetLocalPosition(HomePose().CameraOffset());
    platform::LookAt(cam, pivot.WorldPosition());
    camera.nearClip = 20.0f;
    camera.farClip = 200.0f;
    lights = std::make_unique<SceneLights>(root, cam);

    uiRoot.SetLayer(platform::Layer::UI);
    uiRoot.AddBehaviour<platform::UIRoot>();
    platform::Node& title = uiRoot.AddChild("Title");
    auto& label = title.AddBehaviour<platform::UILabel>();
    label.text = "Skyrace";
    label.fontSize = 40.0f;
    label.anchorMin = label.anchorMax = {0.0f, 1.0f};
    label.pivot = {0.0f, 1.0f};
    label.position = {28.0f, -18.0f};
    label.size = {400.0f, 60.0f};
    label.align = platform::TextAlign::Left;
    // outline_ is still empty here, so this zoom is provisional until CreateMatch fits it to the
    // board.
    SetScreenSize(1280, 720);
}

void BoardScene::CreateMatch(platform::Scheduler& scheduler, platform::Tweens& tweens,
                             const core::GameRule& config, core::Ports ports,
                             core::RollDice& matchDice, bool samplePlacements,
                             core::NetworkHub* hub) {
    match = std::make_unique<core::Match>(scheduler, tweens, root, config, ports, matchDice, hub,
                                          SchemeOf(theme_));
    match->centre.colorIndex = SchemeOf(theme_);
    match->centre.themes = theme_;
    if (samplePlacements) {
        match->control.CreatePlayer();
        for (const Placement& p : kSamplePlacements)
            (void)match->control.Place(p.colour, p.piece, p.cell);
        for (auto& player : match->control.player)
            player->UpdateChessLabel();
    }
    outline_ = BoardOutline(match->board.board);
    // SetTheme needs the match in place, and the zoom is refitted at an unchanged screen size
    // because outline_ is now filled.
    SetTheme(theme_);
    SetScreenSize(camera.screenSize().x, camera.screenSize().y);
}

// Reverse declaration order alone would destroy lights before the match; the reset puts the match
// ahead of both lights and root.
BoardScene::~BoardScene() {
    // The match removes its nodes from the root itself, before the root goes.
    match.reset();
}

void BoardScene::SetScreenSize(int width, int height) {
    camera.SetScreenSize(width, height);
    camera.fieldOfView = FitFieldOfView(HomePose(), camera.aspect(), outline_);
}

int BoardScene::scheme() const {
    return SchemeOf(theme_);
}

OrbitPose BoardScene::HomePose() {
    return {glm::vec3(0.0f), kHomeAngle, kHomeDistance, kHomeHeight};
}

// Dereferences match, so it may be called only after CreateMatch. An out-of-range theme becomes 0,
// which takes scheme 1.
void BoardScene::SetTheme(int theme) {
    theme_ = theme >= 0 && theme <= 3 ? theme : 0;
    const int scheme = SchemeOf(theme_);
    match->board.ReBuildGameBoard(scheme);
    for (auto& player : match->control.player) {
        if (player == nullptr) continue;
        player->colorIndex = scheme;
        for (core::ChessInfo* piece : player->chess) {
            if (piece != nullptr) {
                piece->node().render.material =
                    core::render_ids::ChessMaterial(player->playerColor, scheme);
            }
        }
    }
    plate_.render.material =
        IsDarkTheme(theme_) ? art::kMaterialNightPlate : art::kMaterialBoardBase + scheme;
    lights->Apply(theme_, environment, match->board.board);
    // Set after Apply, which is also handed environment, so this clear colour is the one that
    // stays.
    environment.clearColour = IsDarkTheme(theme_) ? glm::vec4(0.02f, 0.03f, 0.08f, 1.0f)
                                                  : glm::vec4(0.55f, 0.72f, 0.9f, 1.0f);
    if (auto* title = uiRoot.Find("Title")) {
        if (auto* label = title->GetBehaviour<platform::UILabel>()) {
            label->colour = IsDarkTheme(theme_) ? glm::vec4(0.9f, 0.92f, 1.0f, 1.0f)
                                                : glm::vec4(0.16f, 0.22f, 0.4f, 1.0f);
        }
    }
    // Comes after Apply so that the dimming follows the new theme's setup, using the camera's
    // present height.
    lights->DimLight(camera.node().localPosition().y);
}

platform::Node& BoardScene::Piece(int colour, int number) const {
    return match->control.player[static_cast<std::size_t>(colour)]
        ->chess[static_cast<std::size_t>(number)]
        ->node();
}

void BoardScene::BeforeDraw() {
    ApplyColourMarks(*match, colourMarks);
    ShowStackBadges(*match, ViewOf(pivot, camera.node()));
}

}  // namespace skyrace::presentation
