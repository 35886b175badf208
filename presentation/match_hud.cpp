/*
 * Builds the match overlay as widgets under the UI root and animates it on request. The turn
 * engine's calls arrive through the port methods, which change a widget at once or start a tween
 * or frame-by-frame task on the scheduler. The pause, quit and game-over panels share one
 * board-touch switch, kept locally until a match is attached and in that match afterwards. The
 * slider changes the playing volume directly, while the stored preference is written on resuming.
 * The constructor builds the widgets first, then Attach supplies the match, CreatePlayer adds the
 * tags that the ordering and place methods move and mark, and Update refits the layout.
 */
#include "presentation/match_hud.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/centre_game_control.hpp"
#include "core/match.hpp"
#include "core/types.hpp"
#include "presentation/art_ids.hpp"
#include "presentation/board_art.hpp"

namespace skyrace::presentation {

namespace {

/// The layout keeps this many units across the screen's shorter side, so the HUD reads the same
/// at every size and shape: 1280 units across a 16:9 landscape screen, 720 across a portrait one.
constexpr float kShortSideUnits = 720.0f;
/// On a tablet-shaped screen (the device bridge's flag) the layout is at least this many units
/// wide: the HUD is drawn smaller on the larger screen, and still keeps kShortSideUnits across the
/// shorter side of a screen wider than 16:9.
constexpr float kTabletUnits = 1280.0f;
/// Tags and bar positions are in bar units; one bar unit is this many layout units.
constexpr float kBarScale = 2.0f;
// Tags stand 35 bar units apart, so neighbours of this size leave a gap of 5 units; growing it
// past 35 would make them overlap.
constexpr float kTagSize = 30.0f;
constexpr float kLargeTagSize = 36.0f;
constexpr glm::vec4 kFrameColour{0.09f, 0.11f, 0.18f, 0.94f};
constexpr glm::vec4 kShadeColour{0.0f, 0.0f, 0.0f, 0.45f};
constexpr glm::vec4 kMessageBackdrop{0.0f, 0.0f, 0.0f, 0.45f};

// Adds full opacity to the scheme's colour, which has no alpha of its own.
glm::vec4 ColourOf(int scheme, int colour) {
    return {SchemeColour(scheme, colour), 1.0f};
}

// Runs in the controller's initialiser list, before the bar and the pick layer that hang below
// this node. The destructor finds the node again by the name given here.
platform::Node& MakeHud(platform::Node& uiRoot) {
    platform::Node& hud = uiRoot.AddChild("HUD");
    hud.SetLayer(platform::Layer::UI);
    hud.AddBehaviour<platform::UISafeArea>();
    return hud;
}

/// The play-order bar inside a container at the top-right corner that scales bar units to
/// layout units; its tags sit left of the corner and slide off it to the right.
platform::Node& MakeSequenceOrder(platform::Node& hud) {
    // The container hangs (165 + 22) * 2 = 374 layout units below the top edge and the bar sits
    // 165 * 2 = 330 above that, so the bar ends up 44 units below the edge. CreatePlayer repeats
    // the 165, so change both together.
    constexpr float kBarY = 165.0f;  // the bar's height in its container, bar units
    auto& top = AddWidget<platform::UIElement>(
        hud, "topBar", {1.0f, 1.0f}, {-8.0f, -(kBarY + 22.0f) * kBarScale}, glm::vec2(0.0f));
    top.node().SetLocalScale({kBarScale, kBarScale, 1.0f});
    // Stays at the container's origin until CreatePlayer moves it, because its place depends on
    // the number of players.
    auto& bar = AddWidget<platform::UIElement>(top.node(), "sequenceOrder", glm::vec2(0.5f),
                                               glm::vec2(0.0f), glm::vec2(0.0f));
    return bar.node();
}

// Made early because the controller holds it as a reference, which must be bound in the
// initialiser list. The constructor body attaches it again once the icon and message exist, to put
// it above them.
platform::Node& MakePickLayer(platform::Node& hud) {
    platform::Node& layer = hud.AddChild("PickPanels");
    layer.SetLayer(platform::Layer::UI);
    return layer;
}

}  // namespace

float ReadSoundVolume(const platform::Preferences& preferences) {
    const float v = preferences.GetFloat(GameGUIController::kSoundVolumeKey);
    // NaN compares false with both bounds, so it needs its own test. A stored 0.25 gives volume
    // 0.75, and a stored 1.5 gives 1.
    if (std::isnan(v) || v > 1.0f || v < 0.0f) return 1.0f;
    return 1.0f - v;
}

void PlayerStatusLabel::DisplayWinState(int state) {
    const char place = state == 1 ? 'W' : state == 2 ? '2' : state == 3 ? '3' : 'L';
    label.text.assign(1, place);
}

GameMessage::GameMessage(platform::UIPanel& backdrop, platform::UILabel& label,
                         platform::Scheduler& scheduler)
    : mLabel(label), backdrop_(backdrop), scheduler_(scheduler) {
    // Keeps the empty backdrop hidden until the first message arrives.
    backdrop_.node().SetActive(false);
}

void GameMessage::NewMessage(std::string_view text) {
    mLabel.text.assign(text);
    platform::Node& node = backdrop_.node();
    node.SetActive(!text.empty());
    // Starts from zero width for an empty text too; the hidden panel's width does not matter, and
    // the next message resets it anyway.
    node.SetLocalScale({0.0f, 1.0f, 1.0f});
    if (!text.empty()) scheduler_.Start(GrowIn(), node);
}

// The width goes 1/8, 2/8 and so on up to 8/8, with full height throughout. One frame after the
// last step the scale is set to exactly 1.
platform::Task GameMessage::GrowIn() {
    platform::Node& node = backdrop_.node();
    for (int i = 1; i <= timeConstant; ++i) {
        node.SetLocalScale({static_cast<float>(i) / timeConstant, 1.0f, 1.0f});
        co_await platform::NextFrame();
    }
    node.SetLocalScale(glm::vec3(1.0f));
}

PlayerIcon::PlayerIcon(platform::UIImage& icon, platform::UILabel& bonus,
                       platform::Scheduler& scheduler, int scheme)
    : image(icon), bonusLabel(bonus), type(scheme), scheduler_(scheduler) {
    // Shows colour 0 as a placeholder. selectedNumber stays -1, so a first SelectPlayer(0) still
    // counts as a change and unfolds the icon.
    ShowColour(0);
}

void PlayerIcon::ShowColour(int number) {
    image.colour = ColourOf(type, number);
}

// The absolute value keeps the icon from being mirrored between 90 and 270 degrees. The width is 1
// at 0 degrees, almost 0 at 90, and 1 again at 180.
void PlayerIcon::SetAngle(float degrees) {
    platform::Node& node = image.node();
    node.SetLocalEuler({0.0f, degrees, 0.0f});
    node.SetLocalScale({std::abs(std::cos(glm::radians(degrees))), 1.0f, 1.0f});
}

void PlayerIcon::SelectPlayer(int number) {
    // Selecting the colour already shown starts no animation and leaves its bonus count standing.
    if (number == selectedNumber) return;
    // The count belonged to the previous colour; BonusTrunCountLabel writes the new one into the
    // same label.
    bonusLabel.text.clear();
    // Must be read before selectedNumber is overwritten on the next line, or the unfolding would
    // never be chosen.
    const bool first = selectedNumber == -1;
    selectedNumber = number;
    if (first) {
        // There is no earlier colour to turn away from, so the new one is set before the icon
        // opens. Flip instead changes it halfway.
        ShowColour(number);
        scheduler_.Start(Unfold(), image.node());
    } else {
        scheduler_.Start(Flip(number), image.node());
    }
}

// Runs through 162, 144 and so on down to 0. No wait follows the last angle, so ten angles take
// nine waits and the task ends as soon as the icon is flat.
platform::Task PlayerIcon::Unfold() {
    for (int i = 9; i >= 0; --i) {
        SetAngle(18.0f * static_cast<float>(i));
        if (i > 0) co_await platform::NextFrame();
    }
}

platform::Task PlayerIcon::Flip(int number) {
    for (int i = 1; i <= 10; ++i) {
        SetAngle(18.0f * static_cast<float>(i));
        co_await platform::NextFrame();
    }
    // The tenth step, 180 degrees, is still drawn in the old colour. The new colour appears one
    // frame later, together with 198 degrees.
    ShowColour(number);
    for (int i = 11; i <= 20; ++i) {
        SetAngle(18.0f * static_cast<float>(i));
        if (i < 20) co_await platform::NextFrame();
    }
}

// The node references are initialised in the order the class declares them, so hud_ must stay
// declared before sequenceOrder_ and pickLayer_, which are built from it. A colorIndex other than
// 1 becomes scheme 0.
GameGUIController::GameGUIController(platform::Node& uiRoot, platform::Scheduler& scheduler,
                                     platform::Tweens& tweens, platform::Audio& audio,
                                     platform::Preferences& preferences,
                                     const platform::Localisation& localisation, EventSink events,
                                     SceneRequest sceneRequest, int colorIndex)
    : uiRoot_(uiRoot),
      scheduler_(scheduler),
      tweens_(tweens),
      audio_(audio),
      preferences_(preferences),
      localisation_(localisation),
      events_(std::move(events)),
      sceneRequest_(std::move(sceneRequest)),
      colorIndex_(colorIndex == 1 ? 1 : 0),
      hud_(MakeHud(uiRoot)),
      sequenceOrder_(MakeSequenceOrder(hud_)),
      pickLayer_(MakePickLayer(hud_)) {
    // The turn icon with the bonus count beside it, and the message line below them.
    auto& iconImage =
        AddWidget<platform::UIImage>(hud_, "icon", {0.0f, 1.0f}, {72.0f, -72.0f}, {96.0f, 96.0f});
    iconImage.pivot = glm::vec2(0.5f);  // it turns about its centre
    auto& bonus = AddWidget<platform::UILabel>(hud_, "bonusLabel", {0.0f, 1.0f}, {132.0f, -44.0f},
                                               {120.0f, 60.0f});
    bonus.fontSize = 44.0f;
    bonus.align = platform::TextAlign::Left;
    icon_ = std::make_unique<PlayerIcon>(iconImage, bonus, scheduler_, colorIndex_);

    auto& backdrop = AddWidget<platform::UIPanel>(hud_, "GameMessage", {0.5f, 1.0f},
                                                  {0.0f, -136.0f}, {680.0f, 60.0f});
    backdrop.colour = kMessageBackdrop;
    auto& text = AddFillingText(backdrop.node(), 34.0f);
    message_ = std::make_unique<GameMessage>(backdrop, text, scheduler_);
    // The pick controls' panels draw over the icon and the message (and below the menus).
    pickLayer_.SetParent(hud_, false);

    // The bottom bar: pause on the left, the camera's home view on the right.
    bottomBar_ = &AddWidget<platform::UIElement>(uiRoot_, "bottomBar", {0.5f, 0.0f},
                                                 glm::vec2(0.0f), {0.0f, 110.0f});
    // Anchors 0 and 1 stretch the bar along the whole bottom edge, so Pause and Home, anchored at
    // its two ends, reach opposite sides of the screen.
    bottomBar_->anchorMin = {0.0f, 0.0f};
    bottomBar_->anchorMax = {1.0f, 0.0f};
    bottomShift_ = std::make_unique<UIShift>(*bottomBar_, glm::vec2(0.0f, 48.0f));
    Button(bottomBar_->node(), "Pause", "Pause", {0.0f, 0.5f}, {24.0f, 0.0f},
           [this] { OnClickLoadOptionMenuButton(); });
    // onHome is looked up at the moment of the press, so it may be filled in after construction or
    // left empty.
    Button(bottomBar_->node(), "Home", "Home", {1.0f, 0.5f}, {-24.0f, 0.0f}, [this] {
        if (onHome) onHome();
    });

    // The three panels, the game-over panel on top.
    platform::Node* frame = nullptr;
    // Each MakePanel call redirects frame to its new box, so a panel's widgets must be added
    // before the next panel is made.
    MakePanel(optionMenu_, "optionMenu", {560.0f, 400.0f}, "Options", frame);
    auto& volume = AddWidget<platform::UILabel>(*frame, "VolumeLabel", {0.5f, 1.0f},
                                                {0.0f, -100.0f}, {480.0f, 40.0f});
    volume.text = localisation_.Text("Volume");
    volume.fontSize = 30.0f;
    soundBar_ = &AddWidget<platform::UISlider>(*frame, "soundBar", {0.5f, 1.0f}, {0.0f, -150.0f},
                                               {440.0f, 48.0f});
    Button(*frame, "Resume", "Resume", {0.5f, 0.0f}, {-130.0f, 36.0f},
           [this] { OnClickResumeButton(); });
    Button(*frame, "Quit", "Quit", {0.5f, 0.0f}, {130.0f, 36.0f},
           [this] { OnClickLoadQuitMenuButton(); });

    MakePanel(quitMenu_, "quitMenu", {560.0f, 300.0f}, "QuitConfirm", frame);
    Button(*frame, "Exit", "Exit", {0.5f, 0.0f}, {-130.0f, 36.0f},
           [this] { OnClickGameExitButton(); });
    Button(*frame, "Cancel", "Cancel", {0.5f, 0.0f}, {130.0f, 36.0f},
           [this] { OnClickCancelGameExitButton(); });

    // This frame is kept in a member because LoadGameoverMenu adds the winner's image and name to
    // it later.
    MakePanel(gameOverMenu_, "gameOverMenu", {560.0f, 420.0f}, "GameOver", gameOverFrame_);
    Button(*gameOverFrame_, "Okay", "Okay", {0.5f, 0.0f}, {0.0f, 36.0f},
           [this] { OnClickGameOverOkayButton(); });

    // First frame of the scene: the stored volume plays and shows on the slider; only then does
    // the slider start to set the master volume.
    audio_.SetMasterVolume(soundVolume());
    soundBar_->SetValue(soundVolume());
    soundBar_->onValueChanged = [this](float v) { OnChangeSoundVolume(v); };
}

GameGUIController::~GameGUIController() {
    // The widgets' tasks and delayed calls refer to this controller: they go with their nodes.
    for (const char* name : {"HUD", "bottomBar", "optionMenu", "quitMenu", "gameOverMenu"}) {
        // These names must match the ones given to the root's children at construction. A new
        // top-level widget has to join the list, while anything below HUD, such as the pick
        // panels, goes with it.
        if (platform::Node* node = uiRoot_.Find(name)) uiRoot_.DestroyChild(*node);
    }
}

// Creates a full-screen panel holding a shade and, added after it, a framed box with a title. The
// box is handed back through frame for the caller to fill, and the pop-up effect that shows and
// hides the whole panel goes into slot.
MenuEffect& GameGUIController::MakePanel(std::unique_ptr<MenuEffect>& slot, std::string name,
                                         glm::vec2 size, std::string_view titleKey,
                                         platform::Node*& frame) {
    // The panel fills the screen, so that its pop-up scales about the screen's centre.
    auto& panel = AddWidget<platform::UIElement>(uiRoot_, name, glm::vec2(0.5f), glm::vec2(0.0f),
                                                 glm::vec2(0.0f));
    panel.anchorMin = glm::vec2(0.0f);
    panel.anchorMax = glm::vec2(1.0f);
    // The shade gets no press handler: its job is to take the touches that miss the box.
    auto& shade = AddWidget<UIButtonClick>(panel.node(), name + "Shade", glm::vec2(0.5f),
                                           glm::vec2(0.0f), glm::vec2(0.0f));
    shade.anchorMin = glm::vec2(0.0f);
    shade.anchorMax = glm::vec2(1.0f);
    shade.color(kShadeColour);
    // A tint of 1 leaves the shade looking the same while it is pressed.
    shade.pressedTint = glm::vec4(1.0f);
    auto& box =
        AddWidget<platform::UIPanel>(panel.node(), "Frame", glm::vec2(0.5f), glm::vec2(0.0f), size);
    box.colour = kFrameColour;
    auto& title = AddWidget<platform::UILabel>(box.node(), "Title", {0.5f, 1.0f}, {0.0f, -24.0f},
                                               {size.x - 40.0f, 56.0f});
    title.text = localisation_.Text(titleKey);
    title.fontSize = 40.0f;
    frame = &box.node();
    slot = std::make_unique<MenuEffect>(panel.node(), scheduler_, tweens_, events_);
    return *slot;
}

// Looks up the caption once, at construction. Buttons are 220 units wide, so a pair placed at -130
// and 130 leaves 260 - 220 = 40 units between them.
UIButtonClick& GameGUIController::Button(platform::Node& parent, std::string name,
                                         std::string_view key, glm::vec2 anchor, glm::vec2 position,
                                         std::function<void()> onPress) {
    return AddTextButton(parent, std::move(name), localisation_.Text(key), anchor, position,
                         {220.0f, 80.0f}, &scheduler_.clock(), std::move(onPress));
}

// The fourth component 1 makes the matrix apply the parent's translation as well as its scale, so
// positions in bar units come out right for the tweens.
glm::vec3 GameGUIController::WorldPoint(const platform::Node& parent, glm::vec3 local) {
    return glm::vec3(parent.WorldMatrix() * glm::vec4(local, 1.0f));
}

// Keeps a pointer into the match, so the match must stay alive while the HUD uses its switch. The
// value of ownTouch_ is not carried over.
void GameGUIController::Attach(core::Match& match) {
    // From now on the match controller's switch is the one (the camera's opening move may have
    // set it already).
    centre_ = &match.centre;
    if (device == nullptr) return;
    if (!centre_->isNetworkMode) device->ShowBannerAd(0);
    device->LoadFullScreenAd(0);
}

void GameGUIController::Update(const platform::GestureInput& /*input*/) {
    auto* root = uiRoot_.GetBehaviour<platform::UIRoot>();
    if (root == nullptr) return;
    const glm::vec2 screen = root->rect().size();
    // Skips the fit while the screen has no size, which would otherwise divide by zero.
    if (screen.x > 0.0f && screen.y > 0.0f) {
        // A 1600 x 1200 screen gives 720 * 1600 / 1200 = 960 units across. In portrait the width
        // is itself the shorter side, so the result is 720.
        const float fitted = kShortSideUnits * screen.x / std::min(screen.x, screen.y);
        const bool tablet = device != nullptr && device->isTabletResolution;
        // A tablet of 2048 x 1536 fits to 960 and is raised to 1280, while one of 2400 x 1080 fits
        // to 1600 and keeps that.
        root->referenceWidth = tablet ? std::max(kTabletUnits, fitted) : fitted;
    }
    bottomShift_->Apply(*root);
    for (const auto& tag : playerlabel_) {
        // Colours that are not in the match have no tag, hence the null tests above.
        if (tag != nullptr && tag->mark != nullptr) tag->mark->node().SetActive(colourMarks);
    }
}

bool GameGUIController::isTouchEnable() const {
    return centre_ != nullptr ? centre_->isTouchEnable : ownTouch_;
}

// Writes to the same place isTouchEnable reads from: the match's switch once attached, the HUD's
// own flag before that.
void GameGUIController::SetTouch(bool enable) {
    if (centre_ != nullptr) {
        centre_->isTouchEnable = enable;
    } else {
        ownTouch_ = enable;
    }
}

float GameGUIController::bottomRange() const {
    return bottomBar_->rect().max.y;
}

void GameGUIController::ShowMessage(std::string_view key) {
    message_->NewMessage(localisation_.Text(key));
}

void GameGUIController::ClearMessage() {
    message_->NewMessage({});
}

void GameGUIController::CreatePlayer(const std::array<bool, 4>& available, int humanColor) {
    numberOfPlayer_ = static_cast<int>(std::count(available.begin(), available.end(), true));
    int k = 0;
    for (int c = 0; c < core::kColors; ++c) {
        // A colour that already has a tag is skipped, so a repeated call does not create it twice.
        if (!available[static_cast<std::size_t>(c)] || playerlabel_[c] != nullptr) continue;
        // Before Attach there is no match to ask, so humanColor alone decides which tag is large.
        const bool large = c == humanColor || (centre_ != nullptr && centre_->isNetworkMode &&
                                               centre_->localPlayerColor == c);
        const float size = large ? kLargeTagSize : kTagSize;
        ++k;
        auto& image =
            AddWidget<platform::UIImage>(sequenceOrder_, "Player-" + std::to_string(c),
                                         glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(size));
        // k counts the tags made, not the colours, so absent colours leave no hole: with colours 0
        // and 2 the tags stand at 40 and 75.
        image.node().SetLocalPosition({35.0f * static_cast<float>(k) + 5.0f, 0.0f, 0.0f});
        // The mark below the place letter, in a deep shade of the colour as on the pieces.
        auto& mark =
            AddWidget<platform::UIImage>(image.node(), "Mark", {1.0f, 0.0f},
                                         {-0.27f * size, 0.27f * size}, glm::vec2(0.46f * size));
        // The mark textures must have consecutive ids in colour order.
        mark.texture = art::kTextureColourMarkFirst + c;
        mark.colour = {SchemeColour(colorIndex_, c) * 0.35f, 1.0f};
        mark.node().SetActive(colourMarks);
        auto& place = AddWidget<platform::UILabel>(image.node(), "Place", glm::vec2(0.5f),
                                                   glm::vec2(0.0f), glm::vec2(0.0f));
        // The label covers the whole tag and stays empty until PlayerWinState writes a place into
        // it.
        place.anchorMin = glm::vec2(0.0f);
        place.anchorMax = glm::vec2(1.0f);
        place.fontSize = size * 0.7f;
        place.colour = {0.05f, 0.05f, 0.1f, 1.0f};
        playerlabel_[c] = std::make_unique<PlayerStatusLabel>(image, place);
        playerlabel_[c]->mark = &mark;
        playerlabel_[c]->ChangeRendererMaterial(ColourOf(colorIndex_, c));
    }
    // Shifts the bar left by one tag step per player, so the last tag starts at the same spot for
    // any count: 145 - 210 = -65 with four players, 75 - 140 = -65 with two.
    sequenceOrder_.SetLocalPosition(
        {-35.0f * static_cast<float>(numberOfPlayer_) - 70.0f, 165.0f, 0.0f});
}

// Slides the tags out to the right, then brings them back one by one in the given order. The order
// is taken by value, so the task has its own copy across its waits.
platform::Task GameGUIController::UpdatePlayerSequenceOrder(std::vector<int> order) {
    for (const auto& tag : playerlabel_) {
        if (tag == nullptr) continue;
        glm::vec3 to = tag->node().localPosition();
        // The bar's origin is at -210 with four players and -140 with two, so 250 lies 40 or 110
        // bar units past the container's origin.
        to.x = 250.0f;
        tweens_.Move(tag->node(), WorldPoint(sequenceOrder_, to), 0.5, platform::Ease::EaseOutExpo);
    }
    // Longer than the 0.5 second slide, so the tags have left before the first one is sent back.
    co_await platform::WaitSeconds(0.6);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int c = order[i];
        // An unknown or absent colour moves nothing, yet still uses up its slot and its wait.
        if (c >= 0 && c < core::kColors && playerlabel_[c] != nullptr) {
            // Places start at 75, so with four players the last tag rests at 180 - 210 = -30 bar
            // units from the container's origin.
            const glm::vec3 to{35.0f * static_cast<float>(i) + 75.0f, 0.0f, 0.0f};
            tweens_.Move(playerlabel_[c]->node(), WorldPoint(sequenceOrder_, to), 0.3,
                         platform::Ease::EaseOutExpo);
        }
        // Longer than the 0.3 second move, so one tag arrives before the next starts. Four entries
        // take 0.6 + 4 * 0.5 = 2.6 seconds in total.
        co_await platform::WaitSeconds(0.5);
    }
}

void GameGUIController::SelectPlayer(int color) {
    icon_->SelectPlayer(color);
    // Called even when the icon ignores a repeated colour, so a further turn of the same player
    // also triggers it.
    if (onSelectPlayer) onSelectPlayer();
}

// Writes "x3" for a count of 3 and leaves the label empty for 0. The colour is not used, since the
// label belongs to whichever colour the icon shows.
void GameGUIController::BonusTrunCountLabel(int /*color*/, int count) {
    std::string& text = icon_->bonusLabel.text;
    text.clear();
    if (count == 0) return;
    // Room for the longest 32-bit int, 11 characters with its sign. std::to_chars adds no
    // terminator, so the text is appended up to the returned end.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    text += 'x';
    text.append(digits, end);
}

void GameGUIController::PlayerWinState(int color, int rank) {
    // The range is tested before the array is indexed; the null test after it covers colours that
    // are not playing.
    if (color < 0 || color >= static_cast<int>(playerlabel_.size())) return;
    if (playerlabel_[color] == nullptr) return;
    playerlabel_[color]->DisplayWinState(rank);
}

void GameGUIController::LoadGameoverMenu(const std::array<int, 4>& winState) {
    // The match is over: a full-screen advertisement gets ready for the way back.
    if (device != nullptr) device->LoadFullScreenAd(0);
    SetTouch(false);
    optionMenu_->GoDown();
    quitMenu_->GoDown();
    gameOverMenu_->Popup();
    const int winner = winState[0];
    // With no valid winner the panel appears without a name. The search for "Winner" keeps a
    // second call from adding the image and name again.
    if (winner < 0 || winner >= core::kColors || gameOverFrame_->Find("Winner") != nullptr) return;
    auto& tag = AddWidget<platform::UIImage>(*gameOverFrame_, "Winner", glm::vec2(0.5f),
                                             {0.0f, 30.0f}, {110.0f, 110.0f});
    tag.colour = ColourOf(colorIndex_, winner);
    auto& name = AddWidget<platform::UILabel>(*gameOverFrame_, "WinnerName", glm::vec2(0.5f),
                                              {0.0f, -54.0f}, {480.0f, 44.0f});
    // The colour's label doubles as its localisation key.
    name.text = localisation_.Text(core::kColorLabel[winner]);
    name.fontSize = 34.0f;
}

// The touch switch also decides whether the menu may open. With touches off and the menu closed,
// as while the quit or game-over panel is up, the press does nothing.
void GameGUIController::OnClickLoadOptionMenuButton() {
    if (isTouchEnable()) {
        SetTouch(false);
        optionMenu_->Popup();
        soundBar_->SetValue(soundVolume());
    } else if (optionMenu_->showing()) {
        OnClickResumeButton();
    }
}

void GameGUIController::OnClickResumeButton() {
    // Without this test, a call while the menu is closed would switch the board's touches on.
    if (!optionMenu_->showing()) return;
    // A moment later, so that the finger lifting off Resume does not reach the board.
    scheduler_.Delay(
        0.01, [this] { SetTouch(true); }, hud_);
    // The stored form is 1 - volume, so reading it back can differ by a rounding error. The
    // tolerance avoids writing and flushing a preference the player did not change.
    if (std::abs(soundBar_->value() - soundVolume()) > 1e-6f) soundVolume(soundBar_->value());
    optionMenu_->GoDown();
}

// Board touches stay off during the swap, because neither menu method changes the switch.
void GameGUIController::OnClickLoadQuitMenuButton() {
    quitMenu_->Popup();
    optionMenu_->GoDown();
}

// Opens the option menu directly: OnClickLoadOptionMenuButton would do nothing here, with touches
// off and the menu closed. The slider also keeps a volume that has not been stored yet.
void GameGUIController::OnClickCancelGameExitButton() {
    optionMenu_->Popup();
    quitMenu_->GoDown();
}

void GameGUIController::OnClickGameExitButton() {
    if (device != nullptr) device->RemoveBannerAd(0);
    // Calling an empty std::function would throw, so a HUD built without a scene request stays
    // where it is.
    if (sceneRequest_) sceneRequest_("MainMenu");
}

// Changes what is heard while the slider moves; storing waits for OnClickResumeButton.
void GameGUIController::OnChangeSoundVolume(float value) {
    audio_.SetMasterVolume(value);
}

void GameGUIController::soundVolume(float volume) {
    // Clamping first keeps the stored value within 0..1, the range ReadSoundVolume accepts. A
    // volume of 0.75 is stored as 0.25 and reported as "pref SoundVolume 0.25".
    const float stored = 1.0f - std::clamp(volume, 0.0f, 1.0f);
    preferences_.SetFloat(kSoundVolumeKey, stored);
    preferences_.Flush();
    char digits[32];
    // Gives the shortest digits that read back as the same float, independent of the locale, so
    // the reported line does not vary with the device's language.
    const auto end = std::to_chars(digits, digits + sizeof digits, stored).ptr;
    prefLine_.assign("pref ");
    prefLine_ += kSoundVolumeKey;
    prefLine_ += ' ';
    prefLine_.append(digits, end);
    Report(events_, prefLine_);
}

}  // namespace skyrace::presentation
