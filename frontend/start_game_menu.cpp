/*
 * Builds one setup menu from its SetupMenuKind and carries its choices between the stored
 * preferences, the buttons and the match configuration. The button groups hold the current
 * choices, and the player array mirrors their player types for the seat check. Start runs Save and
 * then StartGame, which fills ctx_.rule and asks for the scene or a room, while Back reloads the
 * stored values. SetupMenus joins three such menus to one rule editor and routes the back key.
 */
#include "frontend/start_game_menu.hpp"

#include <algorithm>

#include "core/types.hpp"
#include "presentation/board_art.hpp"

namespace skyrace::frontend {

namespace {

using presentation::kDimmedLook;
using presentation::kNormalLook;

constexpr glm::vec2 kFrameSize{1160.0f, 660.0f};
constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
constexpr float kRowHeight = 52.0f;
// The order is the player type number: 0 Human, 1 AI, 2 None. Build uses it as the button position
// and StartGame casts that position to core::PlayerType, so the names cannot be reordered alone.
constexpr std::array<std::string_view, 3> kPlayerNames{"Human", "AI", "None"};
constexpr std::array<std::string_view, core::kAILevels> kLevelNames{"Low", "Mid", "High", "Expert"};
/// The play options: widget name, caption key, the stored key's suffix.
struct PlayOption {
    std::string_view name;
    std::string_view key;
};
constexpr std::array<PlayOption, 3> kOptions{
    {{"AutoRoll", "SetupAutoRoll"}, {"AutoMove", "SetupAutoMove"}, {"Confirm", "SetupConfirm"}}};

// The texts' keys beyond those named after the tables above.
constexpr std::string_view kRulesKey = "SetupRules", kShowKey = "SetupShowRule",
                           kEditKey = "SetupEditRule", kOffKey = "SetupOff", kOnKey = "SetupOn",
                           kBackKey = "SetupBack", kStartKey = "SetupStart",
                           kNoticeKey = "k_netPlayUnavailable", kOkayKey = "Okay";

[[nodiscard]] std::string SetupKey(std::string_view name) {
    return "Setup" + std::string(name);
}
[[nodiscard]] std::string SlotKey(int slot) {
    return "SetupRule" + std::to_string(slot);
}

// Offsets run downwards from the top-left anchor, so they are negative: row 0 lies at -110, row 3
// at -320 and row 5 at -460.
[[nodiscard]] float RowY(int row) {
    return -110.0f - 70.0f * static_cast<float>(row);
}

}  // namespace

StartGameMenu::StartGameMenu(platform::Node& parent, FrontEndContext& ctx,
                             const SetupMenuKind& kind)
    : isAllowMultiplayer(kind.isAllowMultiplayer),
      isNetPlay(kind.isNetPlay),
      ctx_(ctx),
      kind_(kind),
      prefs_(ctx.prefs, ctx.events),
      panel_(parent, std::string(kind.panel), kFrameSize, kind.titleKey, ctx) {
    Build();
    if (isNetPlay) {
        notice_ = std::make_unique<MenuPanel>(parent, "NetPlayNotice", glm::vec2(640.0f, 320.0f),
                                              kind.titleKey, ctx);
        notice_->Label("Message", kNoticeKey, {0.5f, 0.5f}, {0.0f, 20.0f}, {580.0f, 120.0f}, 28.0f,
                       platform::TextAlign::Centre);
        notice_->Button("NetPlayNoticeOkay", kOkayKey, {0.5f, 0.0f}, {0.0f, 28.0f}, {220.0f, 64.0f},
                        [this] { notice_->effect().GoDown(); });
    }
    // Needs the groups and startButton from Build, since restoring the choices ends in the seat
    // check for menus that allow several people.
    Load();
}

std::string StartGameMenu::WidgetName(std::string_view rest) const {
    std::string name(kind_.widgets);
    name += rest;
    return name;
}

std::string StartGameMenu::Key(std::string_view suffix) const {
    std::string key(kind_.keyPrefix);
    key += suffix;
    return key;
}

// Player types are stored outside the menu's own prefix: colour 3 is PlayerID-2-3 for the network
// menu and PlayerID-1-3 otherwise.
std::string StartGameMenu::PlayerKey(int colour) const {
    return std::string(isNetPlay ? "PlayerID-2-" : "PlayerID-1-") + std::to_string(colour);
}

void StartGameMenu::Build() {
    // One row per colour: its tag, who plays it, the computer's strength.
    for (int c = 0; c < core::kColors; ++c) {
        const std::string colour(core::kColorLabel[static_cast<std::size_t>(c)]);
        const float y = RowY(c);
        auto& tag = presentation::AddWidget<platform::UIImage>(
            panel_.frame(), WidgetName(colour + "Tag"), kTopLeft, {40.0f, y}, {150.0f, kRowHeight});
        tag.colour = glm::vec4(presentation::SchemeColour(0, c), 1.0f);
        auto& name = presentation::AddWidget<platform::UILabel>(tag.node(), "Text", glm::vec2(0.5f),
                                                                glm::vec2(0.0f), glm::vec2(0.0f));
        name.anchorMin = glm::vec2(0.0f);
        name.anchorMax = glm::vec2(1.0f);
        name.text = ctx_.localisation.Text(colour);
        name.fontSize = 26.0f;
        name.colour = {0.05f, 0.05f, 0.1f, 1.0f};

        auto group = std::make_unique<PlayerSelectButtons>(*this, c, isAllowMultiplayer);
        // A one-person menu has no None: one colour is the person's, the others the computer's.
        const int types = isAllowMultiplayer ? 3 : 2;
        // With two types, position 2 of playerButton stays null, so code that walks the array must
        // test each pointer. The columns start at x 220, 370 and 520.
        for (int i = 0; i < types; ++i) {
            group->playerButton[static_cast<std::size_t>(i)] = &panel_.Button(
                WidgetName(colour + std::string(kPlayerNames[static_cast<std::size_t>(i)])),
                SetupKey(kPlayerNames[static_cast<std::size_t>(i)]), kTopLeft,
                {220.0f + 150.0f * static_cast<float>(i), y}, {140.0f, kRowHeight});
        }
        for (int i = 0; i < core::kAILevels; ++i) {
            group->AILevelButton[static_cast<std::size_t>(i)] = &panel_.Button(
                WidgetName(colour + std::string(kLevelNames[static_cast<std::size_t>(i)])),
                SetupKey(kLevelNames[static_cast<std::size_t>(i)]), kTopLeft,
                {700.0f + 110.0f * static_cast<float>(i), y}, {104.0f, kRowHeight});
        }
        // This group is not in playerButton yet and startButton is still null, so Activate must
        // not lead to CheckNumberOfPlayer, which dereferences startButton.
        group->Activate();
        playerButton[static_cast<std::size_t>(c)] = std::move(group);
    }

    // The rule chooser.
    const float ruleY = RowY(4) + 10.0f;
    panel_.Label(WidgetName("RuleLabel"), kRulesKey, kTopLeft, {40.0f, ruleY}, {170.0f, kRowHeight},
                 26.0f);
    for (int i = 0; i < GameRuleSelectButtons::kSlots; ++i) {
        gameRuleButton.buttons[static_cast<std::size_t>(i)] =
            &panel_.Button(WidgetName("Rule" + std::to_string(i)), SlotKey(i), kTopLeft,
                           {220.0f + 150.0f * static_cast<float>(i), ruleY}, {140.0f, kRowHeight});
    }
    gameRuleButton.showButton = &panel_.Button(WidgetName("ShowRule"), kShowKey, kTopLeft,
                                               {820.0f, ruleY}, {150.0f, kRowHeight});
    gameRuleButton.editButton = &panel_.Button(WidgetName("EditRule"), kEditKey, kTopLeft,
                                               {980.0f, ruleY}, {150.0f, kRowHeight});
    gameRuleButton.onShow = [this] { OnClickShowRule(); };
    gameRuleButton.onEdit = [this] { OnClickEditRule(); };
    gameRuleButton.Activate();

    // The three play options, off and on.
    const float optionY = RowY(5) + 10.0f;
    std::array<SimpleSelectButtons*, 3> groups{&autoRollingButton, &autoControlButton,
                                               &confirmControlButton};
    for (std::size_t k = 0; k < kOptions.size(); ++k) {
        const float x = 40.0f + 370.0f * static_cast<float>(k);
        const std::string name(kOptions[k].name);
        panel_.Label(WidgetName(name + "Label"), kOptions[k].key, kTopLeft, {x, optionY},
                     {180.0f, kRowHeight}, 24.0f);
        // Off is added first and becomes position 0, On becomes position 1, so yes has to be
        // position 1 for GetStatus to report On as true.
        groups[k]->truePosition(1);
        groups[k]->Add(panel_.Button(WidgetName(name + "Off"), kOffKey, kTopLeft,
                                     {x + 185.0f, optionY}, {80.0f, kRowHeight}));
        groups[k]->Add(panel_.Button(WidgetName(name + "On"), kOnKey, kTopLeft,
                                     {x + 270.0f, optionY}, {80.0f, kRowHeight}));
    }

    panel_.Button(WidgetName("Back"), kBackKey, {0.0f, 0.0f}, {40.0f, 28.0f}, {220.0f, 72.0f},
                  [this] { Back(); });
    startButton = &panel_.Button(WidgetName("Start"), kStartKey, {1.0f, 0.0f}, {-40.0f, 28.0f},
                                 {220.0f, 72.0f}, [this] { OnClickStart(); });
}

void StartGameMenu::Open() {
    Load();
    effect().Popup();
}

void StartGameMenu::Load() {
    panel_.FitScreen();
    gameRuleButton.Initial(LoadData(Key("0"), 3));
    autoRollingButton.Initial(LoadData(Key("1"), 1));
    autoControlButton.Initial(LoadData(Key("2"), 1));
    confirmControlButton.Initial(LoadData(Key("3"), 1));
    std::array<int, 4> level{};
    for (int c = 0; c < core::kColors; ++c)
        level[static_cast<std::size_t>(c)] =
            LoadData(Key("AI" + std::to_string(c)), core::kAILevels - 1);
    // In the one-person menu a single colour number decides all four rows: with YourID 2 the types
    // become 1, 1, 0, 1. The -1 is not consulted when several people may play.
    const int you = isAllowMultiplayer ? -1 : LoadData("YourID", 3);
    for (int c = 0; c < core::kColors; ++c) {
        const auto i = static_cast<std::size_t>(c);
        player[i] = isAllowMultiplayer ? LoadData(PlayerKey(c), 2) : c == you ? 0 : 1;
        playerButton[i]->SetupState(player[i], level[i]);
    }
    // Every group has its restored state before the first one is redrawn, because
    // OnlyAllowPlayerSelect and the seat check look across all rows and would otherwise meet
    // values left from before.
    for (auto& group : playerButton)
        group->updatedDisplay();
    if (isAllowMultiplayer) CheckNumberOfPlayer();
}

// Reads the groups, not the player array. Strengths are written for each colour, whoever plays it,
// so a strength survives while the colour is a person's or empty.
void StartGameMenu::Save() {
    prefs_.SetInt(Key("0"), gameRuleButton.index);
    prefs_.SetInt(Key("1"), autoRollingButton.index);
    prefs_.SetInt(Key("2"), autoControlButton.index);
    prefs_.SetInt(Key("3"), confirmControlButton.index);
    for (int c = 0; c < core::kColors; ++c)
        prefs_.SetInt(Key("AI" + std::to_string(c)),
                      playerButton[static_cast<std::size_t>(c)]->AI_Level);
    for (int c = 0; c < core::kColors; ++c) {
        const int type = playerButton[static_cast<std::size_t>(c)]->player;
        if (isAllowMultiplayer) {
            prefs_.SetInt(PlayerKey(c), type);
        } else if (type == 0) {
            // Only the person's colour is stored; Load makes the other rows AI. With two Human
            // rows the later colour would win.
            prefs_.SetInt("YourID", c);
        }
    }
    prefs_.Flush();
}

// Turns every other Human row into AI: choosing colour 2 while colour 0 is Human changes 0, 1, 0,
// 1 into 1, 1, 0, 1. The array is copied from the groups after the loop, so it includes the rows
// just changed.
void StartGameMenu::OnlyAllowPlayerSelect(int colorIndex) {
    for (auto& group : playerButton) {
        if (group->colorIndex != colorIndex && group->player == 0) group->ChangeToAIPlayer();
    }
    for (std::size_t c = 0; c < playerButton.size(); ++c)
        player[c] = playerButton[c]->player;
}

void StartGameMenu::UpdatePlayerStatus(int colorIndex, int playerType) {
    if (!core::IsColor(colorIndex)) return;
    player[static_cast<std::size_t>(colorIndex)] = playerType;
    CheckNumberOfPlayer();
}

// At most two empty seats means that at least two colours play. For example, 0, 1, 2, 2 has one
// person and two empty seats, so Start works on this device but is dimmed for the network host,
// who needs two people; 1, 1, 1, 1 is refused by both.
void StartGameMenu::CheckNumberOfPlayer() {
    const auto none = std::count(player.begin(), player.end(), 2);
    const auto humans = std::count(player.begin(), player.end(), 0);
    const bool available = none <= 2 && (isNetPlay ? humans >= 2 : humans >= 1);
    startButton->clickEnable(available);
    startButton->color(available ? kNormalLook : kDimmedLook);
}

void StartGameMenu::OnClickShowRule() {
    // BackKey later compares the editor's previousMenu with this same effect to tell whether this
    // menu opened it.
    if (ruleMenu != nullptr) ruleMenu->ShowRule(gameRuleButton.index, effect());
}

void StartGameMenu::OnClickEditRule() {
    if (ruleMenu != nullptr) ruleMenu->EditRule(gameRuleButton.index, effect());
}

void StartGameMenu::OnClickStart() {
    // Saving comes first, so the choices are kept even when StartGame ends in the network notice.
    Save();
    StartGame();
}

void StartGameMenu::StartGame() {
    core::GameRule& config = ctx_.rule;
    for (int c = 0; c < core::kColors; ++c) {
        const PlayerSelectButtons& group = *playerButton[static_cast<std::size_t>(c)];
        config.SetPlayer(c, static_cast<core::PlayerType>(group.player));
        config.SetAILevel(c, static_cast<core::AILevelType>(group.AI_Level));
    }
    config.LoadRule(gameRuleButton.index, ctx_.prefs);
    config.isAutoRoll = autoRollingButton.GetStatus();
    config.isAutoMove = autoControlButton.GetStatus();
    config.isNeedConfirm = confirmControlButton.GetStatus();
    if (!isNetPlay) {
        if (ctx_.request) ctx_.request("NormalGame");
        return;
    }
    const auto humans =
        std::count(config.player.begin(), config.player.end(), core::PlayerType::Human);
    if (createBattle) {
        createBattle(static_cast<int>(humans));
        effect().GoDown();
    } else {
        notice_->effect().Popup();
    }
}

// Closes one layer per press. The previousMenu test matters because three menus share the editor:
// without it, one menu could cancel an editor that another one opened.
void StartGameMenu::BackKey() {
    if (notice_ != nullptr && notice_->effect().showing()) {
        notice_->effect().GoDown();
    } else if (ruleMenu != nullptr && ruleMenu->effect().showing() &&
               ruleMenu->previousMenu == &effect()) {
        ruleMenu->OnCancelButtonClick();
    } else {
        Back();
    }
}

void StartGameMenu::Back() {
    // The notice is a panel of its own, not part of panel_, so it has to be taken down separately.
    if (notice_ != nullptr) notice_->effect().GoDown();
    effect().GoDown();
    Load();  // a change that was not started is forgotten
    if (onBack) onBack();
}

std::vector<std::string> StartGameMenu::TextKeys() {
    std::vector<std::string> keys;
    for (const SetupMenuKind* kind :
         {&SinglePlayMenu::kKind, &MultiPlayMenu::kKind, &NetPlayMenu::kKind})
        keys.emplace_back(kind->titleKey);
    for (std::string_view colour : core::kColorLabel)
        keys.emplace_back(colour);
    for (std::size_t i = 0; i < 3; ++i) {
        keys.push_back(SetupKey(kPlayerNames[i]));
        keys.emplace_back(kOptions[i].key);
    }
    for (std::string_view level : kLevelNames)
        keys.push_back(SetupKey(level));
    for (int slot = 0; slot < GameRuleSelectButtons::kSlots; ++slot)
        keys.push_back(SlotKey(slot));
    for (std::string_view key : {kRulesKey, kShowKey, kEditKey, kOffKey, kOnKey, kBackKey,
                                 kStartKey, kNoticeKey, kOkayKey})
        keys.emplace_back(key);
    return keys;
}

std::vector<std::string> SetupTextKeys() {
    std::vector<std::string> keys = StartGameMenu::TextKeys();
    for (std::string& key : GameRuleMenu::TextKeys())
        keys.push_back(std::move(key));
    // unique drops only neighbouring equals, so the sort has to come first; a key that both lists
    // hold then stays once.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// ruleMenu is the first member, so it is built before the menus and destroyed after them, and the
// pointers set here stay valid for as long as the menus exist.
SetupMenus::SetupMenus(platform::Node& parent, FrontEndContext& ctx)
    : ruleMenu(parent, ctx), single(parent, ctx), multi(parent, ctx), net(parent, ctx) {
    for (StartGameMenu* menu : menus())
        menu->ruleMenu = &ruleMenu;
}

bool SetupMenus::BackKey() {
    // Returning as soon as the editor takes the key keeps the same press from also closing the
    // menu it came from.
    if (ruleMenu.effect().showing()) {
        ruleMenu.BackKey();
        return true;
    }
    for (StartGameMenu* menu : menus()) {
        // The notice has its own effect and may be up when the menu's is not. Only the network
        // menu has one, hence the null test.
        if (menu->effect().showing() || (menu->notice() != nullptr && menu->notice()->showing())) {
            menu->BackKey();
            return true;
        }
    }
    return false;
}

}  // namespace skyrace::frontend
