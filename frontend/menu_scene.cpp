/*
 * Puts together the scene behind the main menu: a board laid out with standing pieces, a turning
 * node that carries the camera, and the menu GUI on top. Construction runs from the board through
 * preferences, texts and context to the pieces and finally the GUI, later steps using what earlier
 * ones made. A theme change comes back through the manager's callback to Repaint.
 */
#include "frontend/menu_scene.hpp"

#include "platform/asset_paths.hpp"
#include "presentation/colour_marks.hpp"

namespace skyrace::frontend {

namespace {

/// The node between the camera pivot and the camera that SelfRotation turns: a theme change
/// sets it straight again.
platform::Node& MakeCamPosition(presentation::BoardScene& board) {
    // The camera hangs below this node, so turning the node swings the camera and leaves the
    // pivot's own rotation alone.
    platform::Node& cam = board.pivot.AddChild("CamPosition");
    board.camera.node().SetParent(cam, true);
    return cam;
}

/// Lays the board out (a match that never starts and has no players) and returns its cells.
core::BoardInfo& MakeDemoBoard(presentation::BoardScene& board, platform::Scheduler& scheduler,
                               platform::Tweens& tweens, platform::Random& random) {
    // CreateMatch takes the dice by reference, so they are made first and owned by the board
    // scene.
    board.dice = std::make_unique<core::RollDice>(random);
    board.CreateMatch(scheduler, tweens, board.rule, core::Ports::Null(), *board.dice, false);
    return board.match->board.board;
}

}  // namespace

// Members are initialised in the order the class declares them: chess needs board and random
// ready, and ctx needs localisation. parts_ is moved from early on, so later initialisers read
// parts.
MenuScene::MenuScene(platform::Scheduler& scheduler_, platform::Tweens& tweens_,
                     MenuSceneParts parts_)
    : scheduler(scheduler_),
      tweens(tweens_),
      parts(std::move(parts_)),
      board(parts.manager.themes()),
      prefs(parts.prefs, parts.events),
      localisation(prefs, platform::FindAssetsDir() / platform::Localisation::kFileName),
      random(parts.seed),
      ctx{scheduler_,         tweens_,       parts.prefs,         localisation,
          parts.events,       parts.request, parts.rule,          parts.battle,
          parts.networkMenus, parts.resume,  parts.resumeDamaged, &parts.device.isTabletResolution},
      camPosition(MakeCamPosition(board)),
      rotation(camPosition.AddBehaviour<SelfRotation>(scheduler_.clock())),
      chess(board.root, MakeDemoBoard(board, scheduler_, tweens_, random), board.scheme()) {
    if (platform::Node* title = board.uiRoot.Find("Title")) title->SetActive(false);
    rotation.speed = 0.6f;
    rotation.cam = &board.camera;
    chess.ShowMarks(presentation::ColourMarksOn(parts.prefs));
    parts.manager.onThemeChanged = [this](int theme) { Repaint(theme); };
    gui = std::make_unique<MainMenuGUI>(board.uiRoot, ctx, parts.manager, parts.device, parts.audio,
                                        random, parts.setupMenus, parts.localeLanguage);
    // Set only once gui exists, because the handler dereferences it.
    parts.device.backKey = [this] { gui->BackKey(); };
}

MenuScene::~MenuScene() {
    // The manager and the device outlive the scene, and both callbacks capture this, so they are
    // cleared before anything is torn down.
    parts.manager.onThemeChanged = nullptr;
    parts.device.backKey = nullptr;
    // The menus' nodes and clicks go before the board they lie on.
    gui.reset();
}

void MenuScene::Repaint(int theme) {
    board.SetTheme(theme);  // board, plate, lights, background
    // The identity rotation drops whatever turn SelfRotation has built up.
    camPosition.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    chess.RenewChess(ColorIndexOf(theme));
}

void MenuScene::SetScreenSize(int width, int height) {
    board.SetScreenSize(width, height);
    gui->SetScreenSize(width, height);
}

void MenuScene::BeforeDraw() {
    board.BeforeDraw();
}

std::vector<std::string> MenuScene::Tree() const {
    std::vector<std::string> out;
    presentation::AppendUiTree(board.uiRoot, out);
    // Piece i is paired with kPlacements[i], so both must keep the same order.
    for (std::size_t i = 0; i < chess.chess.size(); ++i) {
        const DemoPiece& p = chess.chess[i];
        out.push_back("demo " + std::to_string(p.chessColor) + " " +
                      std::to_string(DemoChess::kPlacements[i].cell) + " " +
                      std::to_string(p.node->render.material));
    }
    out.emplace_back("end");
    return out;
}

}  // namespace skyrace::frontend
