/*
 * Wires a whole match together and carries each frame's input into it. The constructor makes the
 * board's nodes, then the parts that refer to them, then the match with those parts as its ports,
 * and starts it only after the parts are attached and the caller's hook has run. From then on
 * control runs two ways: the match calls out through the ports, its HUD calls passing a relay that
 * writes event lines first, while Update brings input in. The parts share the board's nodes, the
 * event sink and the match, so build and teardown order both matter.
 */
#include "presentation/match_scene.hpp"

#include <cmath>
#include <cstdio>

#include "core/chess_info.hpp"
#include "core/player_control.hpp"
#include "platform/asset_paths.hpp"
#include "presentation/colour_marks.hpp"

namespace skyrace::presentation {

namespace {}  // namespace

HelpOverlay::HelpOverlay(platform::Node& uiRoot, const platform::Localisation& localisation)
    : panel_(uiRoot.AddChild("Help")) {
    constexpr float kLine = 40.0f;
    // Nine keys give 9 * 40 + 40 = 400: the lines fill 360 and leave a margin of 20 above and
    // below.
    const float height = kLine * static_cast<float>(kTextKeys.size()) + 40.0f;
    auto& backdrop = panel_.AddBehaviour<platform::UIPanel>();
    backdrop.colour = {0.05f, 0.07f, 0.15f, 0.85f};
    backdrop.size = {760.0f, height};
    // Between the message line at the top and the button bar at the bottom.
    backdrop.position = {0.0f, -40.0f};
    int i = 0;
    for (const std::string_view key : kTextKeys) {
        platform::Node& line = panel_.AddChild("Line" + std::to_string(++i));
        auto& label = line.AddBehaviour<platform::UILabel>();
        label.text = localisation.Text(key);
        label.fontSize = 26.0f;
        label.align = platform::TextAlign::Left;
        label.anchorMin = label.anchorMax = {0.0f, 1.0f};
        label.pivot = {0.0f, 1.0f};
        // The name above already advanced i, so the offset uses i - 1: Line1 sits at -20 and Line9
        // at -340, measured down from the panel's top left corner.
        label.position = {30.0f, -20.0f - kLine * static_cast<float>(i - 1)};
        label.size = {700.0f, kLine};
    }
    panel_.SetActive(false);
}

// Passes the seed on its own as well as inside the options, because the shared constructor logs it
// and has no options to read when it is given a rule. This form never joins a network match, so
// its hub is null.
MatchScene::MatchScene(platform::Scheduler& scheduler_, platform::Tweens& tweens_,
                       platform::Audio& audio_, platform::Preferences& prefs_,
                       const core::MatchOptions& options, int theme, EventSink events_,
                       SceneRequest request_, device::DeviceCallManager* device,
                       const Prepare& prepare)
    : MatchScene(scheduler_, tweens_, audio_, prefs_, &options, nullptr, options.seed, theme,
                 std::move(events_), std::move(request_), device, prepare, nullptr) {}

// The null options pointer is what makes the shared constructor build its setup from the rule and
// seed instead.
MatchScene::MatchScene(platform::Scheduler& scheduler_, platform::Tweens& tweens_,
                       platform::Audio& audio_, platform::Preferences& prefs_,
                       const core::GameRule& rule, std::uint64_t seed, int theme, EventSink events_,
                       SceneRequest request_, device::DeviceCallManager* device,
                       const Prepare& prepare, core::NetworkHub* hub)
    : MatchScene(scheduler_, tweens_, audio_, prefs_, nullptr, &rule, seed, theme,
                 std::move(events_), std::move(request_), device, prepare, hub) {}

// Exactly one of `options` (the command line's match) and `rule` (a ready configuration) is set.
MatchScene::MatchScene(platform::Scheduler& scheduler_, platform::Tweens& tweens_,
                       platform::Audio& audio_, platform::Preferences& prefs_,
                       const core::MatchOptions* options, const core::GameRule* rule,
                       std::uint64_t seed, int theme, EventSink events_, SceneRequest request_,
                       device::DeviceCallManager* device, const Prepare& prepare,
                       core::NetworkHub* hub)
    : scheduler(scheduler_),
      tweens(tweens_),
      audio(audio_),
      prefs(prefs_),
      events(std::move(events_)),
      request(std::move(request_)),
      board(theme),
      setup(options != nullptr ? core::MatchSetup(*options, prefs_)
                               : core::MatchSetup(*rule, seed)),
      lines(events),
      localisation(prefs_, platform::FindAssetsDir() / platform::Localisation::kFileName),
      sound(audio_, prefs_),
      hud(board.uiRoot, scheduler_, tweens_, audio_, prefs_, localisation, events, request,
          board.scheme()),
      pick(hud.pickLayer(), board.root, scheduler_.clock(), localisation, events, board.pivot,
           board.camera.node()),
      rig(board.pivot, board.camera, scheduler_, board.lights.get(), events),
      dice(scheduler_, board.uiRoot),
      lighting(*board.lights, scheduler_),
      effects(board.root, scheduler_, board.environment, &sound),
      touch(board.root, board.camera),
      help(board.uiRoot, localisation),
      netMessage(board.uiRoot, scheduler_) {
    // The pieces and the HUD's tags carry the colour-blind marks unless they are switched off.
    board.colourMarks = hud.colourMarks = ColourMarksOn(prefs);
    // The turn icon takes the corner of the still board's title.
    if (platform::Node* title = board.uiRoot.Find("Title")) title->SetActive(false);
    // The parts of the presentation are made with the scene's nodes and are the match's ports;
    // the HUD's calls pass through the relay that writes the event lines.
    core::Ports ports = core::Ports::Null();
    // The relay forwards to target without a null test, so this must be set before the match can
    // make its first HUD call.
    hud_.target = &hud;
    ports.hud = &hud_;
    ports.confirm = &pick.countSelect;
    ports.pickLabel = &pick.pickerLabel;
    ports.dice = &dice;
    ports.sound = &sound;
    ports.lighting = &lighting;
    ports.effects = &effects;
    ports.log = &lines;
    // The ports must be filled in by now, since the match is made with them. Nothing plays yet:
    // that waits for Start at the end.
    board.CreateMatch(scheduler, tweens, setup.config, ports, setup.rollDice, false, hub);
    core::Match& m = *board.match;
    // The match borrows this random source from the setup, so the setup has to outlive it; the
    // reset in the destructor keeps that order.
    m.control.random = &setup.choiceRandom;
    lines.Seed(seed);  // the first line, as in a headless match
    // Update and the destructor look the bridge up here again, so it stays null when the caller
    // gave none.
    hud.device = device;
    hud.Attach(m);
    pick.Attach(m);
    dice.Attach(m);
    lighting.Attach(m);
    effects.Attach(m);
    rig.Attach(m);  // last: the opening camera move holds board touch until it ends
    touch.Attach(m);
    keys.Attach(m);
    hud.onHome = [this] { rig.GoHome(); };
    hud.onSelectPlayer = [this] { dice.Hidden(); };
    // The back key (Escape) comes through the device bridge (BackKey); without one, here.
    if (device != nullptr) {
        // The callback holds this scene's address inside an object that can outlive the scene,
        // which is why the destructor clears it.
        device->backKey = [this] { BackKey(); };
    } else {
        keys.back = [this] { BackKey(); };
    }
    keys.cameraHome = [this] { rig.GoHome(); };
    // Runs after the default random source is set, so a hook that installs its own is not
    // overwritten. The default, empty hook tests false and is skipped.
    if (prepare) prepare(*this);
    m.Start();
}

MatchScene::~MatchScene() {
    if (hud.device != nullptr) hud.device->backKey = nullptr;
    // The match goes before the ports it calls.
    board.match.reset();
}

// The line is written before the HUD acts, so it comes ahead of anything the HUD reports for the
// same call.
void MatchScene::HudRelay::ShowMessage(std::string_view key) {
    scene_.lines.Message(key);
    target->ShowMessage(key);
}

void MatchScene::HudRelay::PlayerWinState(int color, int rank) {
    scene_.lines.Win(color, rank);
    target->PlayerWinState(color, rank);
}

// Marks the scene as over, then writes the result and the state hash before the menu opens. Both
// lines read the control's state, not winState, which only the HUD receives.
void MatchScene::HudRelay::LoadGameoverMenu(const std::array<int, 4>& winState) {
    scene_.over_ = true;
    scene_.lines.GameOver(scene_.match().control.state());
    scene_.lines.Hash(scene_.match().control.state());
    target->LoadGameoverMenu(winState);
}

// Works from the parts that see every frame down to those that a widget or a replay can shut out,
// so the order of the two tests decides who gets the input.
void MatchScene::Update(const platform::GestureInput& input, bool widgetsTook) {
    for (platform::Key key : input.keys()) {
        // Stands before both tests, so help opens in a replay too and while a widget holds the
        // finger.
        if (key == platform::Key::F1) help.Toggle();
    }
    // Home moves last their seconds at the frame rate the app asks for.
    if (hud.device != nullptr) rig.targetFrameRate = static_cast<float>(hud.device->frameRate());
    hud.Update(input);
    pick.Update(input);
    if (!watching) keys.Update(input);
    // Read after the HUD's own update and before the early return, so that the board touch and the
    // camera have the current range even in frames a widget took.
    touch.bottomRange = hud.bottomRange();
    rig.TouchBottomRange(hud.bottomRange());
    if (widgetsTook) return;
    // A replay blocks only the board's taps; the camera below still gets the gestures.
    if (!watching) touch.Update(input);
    rig.Update(input);
}

void MatchScene::SetScreenSize(int width, int height) {
    rig.SetScreenSize(width, height);
    dice.SetScreenSize(width, height);
}

// Looks for the highest piece on the cell among all colours and projects its centre. Without a
// piece it projects the cell's node, and without that, as for a cell out of range, the world's
// origin.
glm::vec2 MatchScene::CellScreenPoint(int cell) const {
    const core::Match& m = match();
    const core::ChessInfo* top = nullptr;
    for (int c = 0; c < core::kColors; ++c) {
        const core::ChessInfo* piece = TopPiece(m, c, cell);
        // TopPiece answers for one colour at a time, so the colours are compared by height here.
        // At equal height the earlier colour stays.
        if (piece != nullptr &&
            (top == nullptr || piece->node().WorldPosition().y > top->node().WorldPosition().y)) {
            top = piece;
        }
    }
    glm::vec3 world(0.0f);
    if (top != nullptr) {
        const platform::Node& n = top->node();
        const glm::vec3 centre = n.collider ? n.collider->center : glm::vec3(0.0f);
        // The collider's centre is in the piece's own space; the w of 1 makes the matrix apply the
        // node's position as well as its rotation and scale.
        world = glm::vec3(n.WorldMatrix() * glm::vec4(centre, 1.0f));
    } else if (cell >= 0 && cell < core::kBoardCells && m.board.board.roads[cell].node != nullptr) {
        world = m.board.board.roads[cell].node->WorldPosition();
    }
    return glm::vec2(board.camera.WorldToScreenPoint(world));
}

std::vector<std::string> MatchScene::Tree() const {
    std::vector<std::string> out;
    AppendUiTree(board.uiRoot, out);
    const core::Match& m = match();
    for (const auto& player : m.control.player) {
        if (player == nullptr) continue;
        for (const core::ChessInfo* piece : player->chess) {
            if (piece == nullptr) continue;
            const platform::Node* label = piece->node().Find("Label");
            // Tests the whole chain of parents, so a label that is active itself but sits under a
            // hidden piece is left out. A shown badge of 3 on cell 12 gives "label 12 3".
            if (label != nullptr && label->ActiveInHierarchy()) {
                out.push_back("label " + std::to_string(piece->currentPosition()) + " " +
                              std::to_string(piece->displayNumber()));
            }
        }
    }
    // Written even when nothing else is, so a reader can tell a complete listing from one cut
    // short.
    out.emplace_back("end");
    return out;
}

}  // namespace skyrace::presentation
