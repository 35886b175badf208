/*
 * Builds the network screens and moves the player between them. A click or a call from the network
 * side reaches NetworkUIModule, which switches screens, tells the battle service what to start or
 * stop, and hands control back to the main menu through its events. The found-matches list fills
 * from the service's subscription, and the room hands its seat labels out and takes them back.
 * Opening either of these screens empties it first, so a screen must be popped up before the
 * service call that may fill it.
 */
#include "frontend/network_ui_module.hpp"

#include <algorithm>

namespace skyrace::frontend {

namespace {

constexpr glm::vec2 kScreenSize{760.0f, 710.0f};
constexpr glm::vec2 kPopupSize{640.0f, 320.0f};
// At the row step of 120, rows 84 high leave a gap of 36 between them; five rows cover 4 * 120 +
// 84 = 564 of the screen's 710.
constexpr glm::vec2 kRowSize{600.0f, 84.0f};
// The rows stand a little below the middle, clear of the heading and of the Close button.
constexpr glm::vec2 kRowsOffset{0.0f, -10.0f};
constexpr glm::vec2 kCloseSize{240.0f, 52.0f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec4 kSeatPlate{0.2f, 0.26f, 0.42f, 0.9f};

// A key added here must also be added to TextKeys, which lists them by hand.
constexpr std::string_view kFindTitleKey = "NetFindTitle", kSearchingKey = "NetFindSearching",
                           kRoomTitleKey = "NetRoomTitle", kSeatWaitingKey = "NetSeatWaiting",
                           kCloseKey = "NetClose", kLostTitleKey = "NetLostTitle",
                           kLostTextKey = "NetLostText", kErrorTitleKey = "NetErrorTitle",
                           kErrorTextKey = "NetErrorText", kFullTitleKey = "NetFullTitle",
                           kFullTextKey = "NetFullText", kOkayKey = "Okay";

/// An empty node filling the middle of `parent` that holds a screen's rows.
platform::Node& RowsNode(platform::Node& parent, std::string name) {
    // The node has no size of its own; rows are placed relative to it, so kRowsOffset shifts them
    // all together.
    return presentation::AddWidget<platform::UIElement>(parent, std::move(name), kCentre,
                                                        kRowsOffset, glm::vec2(0.0f))
        .node();
}

/// Removes every child of `node`.
void RemoveChildren(platform::Node& node) {
    // Takes the last child each time until none is left, which relies on DestroyChild lowering
    // childCount at once.
    while (node.childCount() > 0)
        node.DestroyChild(node.child(node.childCount() - 1));
}

/// The local position of row `i` of a screen.
glm::vec3 RowPosition(float first, float step, int i) {
    // With first 240 and step 120, row 0 stands at 240 and row 3 at 240 - 360 = -120.
    return {0.0f, first - step * static_cast<float>(i), 0.0f};
}

/// A popup: a line of text and one button.
void BuildPopup(NetworkUIMenuEffect& popup, std::string_view textKey, std::string button,
                std::function<void()> onPress) {
    popup.panel().Label("Message", textKey, kCentre, {0.0f, 20.0f}, {580.0f, 120.0f}, 28.0f,
                        platform::TextAlign::Centre);
    popup.panel().Button(std::move(button), kOkayKey, kBottom, {0.0f, 28.0f}, {220.0f, 64.0f},
                         std::move(onPress));
}

}  // namespace

NetworkUIMenuEffect::NetworkUIMenuEffect(platform::Node& parent, std::string name, glm::vec2 size,
                                         std::string_view titleKey, FrontEndContext& ctx)
    : panel_(parent, std::move(name), size, titleKey, ctx) {}

void NetworkUIMenuEffect::Popup() {
    // The hook runs before the animation starts, so the screen's contents are already reset when
    // it grows into view.
    if (onShown) onShown();
    panel_.effect().Popup();
}

void NetworkUIMenuEffect::GoDown() {
    // Runs when the screen starts to shrink, not when it has finished, so the hook must not remove
    // anything still needed on the way down.
    if (onHidden) onHidden();
    panel_.effect().GoDown();
}

void NetworkUIMenuEffect::HideAtOnce() {
    if (onHidden) onHidden();
    panel_.effect().HideAtOnce();
}

// The button must have a child named Text, since the result of Find is dereferenced unchecked. The
// click captures this, so the entry has to live as long as its button can be pressed.
GameBattleDetail::GameBattleDetail(presentation::UIButtonClick& button, NetworkUIModule& control,
                                   FrontEndContext& ctx)
    : nameLabel(button.node().Find("Text")->GetBehaviour<platform::UILabel>()),
      button_(button),
      control_(control),
      ctx_(ctx) {
    button_.target = [this] { JoinBattle(); };
}

void GameBattleDetail::Initial(const std::string& battleAddress, const std::string& battleName) {
    ipAddress = battleAddress;
    nameLabel->text = battleName;
}

void GameBattleDetail::JoinBattle() {
    // Listening stops at the press, ahead of the delayed join. The delay is tied to the button's
    // node, so removing the list's nodes also drops a join still waiting.
    control_.control().StopDiscovery();
    ctx_.scheduler.Delay(
        kJoinDelay, [this] { DelayJoinAction(); }, button_.node());
}

void GameBattleDetail::DelayJoinAction() {
    net::BattleService& service = control_.control();
    // Asked again here because the service's state may have changed during the delay.
    if (!service.CanJoinNewBattle()) return;
    // The room screen opens before the join, since its Popup removes all seats and would wipe any
    // that the join had already made. Closing the list keeps this entry alive, so ipAddress is
    // still valid on the next line.
    control_.JoinedBattleGotoGameroom();
    service.JoinBattle(ipAddress);
}

FindBattleMenu::FindBattleMenu(NetworkUIMenuEffect& screen, NetworkUIModule& control,
                               FrontEndContext& ctx)
    : control_(control), ctx_(ctx) {
    MenuPanel& panel = screen.panel();
    title = panel.frame().Find("Title");
    message = &panel
                   .Label("FindBattleMessage", kSearchingKey, kCentre, glm::vec2(0.0f),
                          {640.0f, 80.0f}, 30.0f, platform::TextAlign::Centre)
                   .node();
    GameRooms = &RowsNode(panel.frame(), "GameRooms");
    panel.Button("FindBattleClose", kCloseKey, kBottom, {0.0f, 10.0f}, kCloseSize,
                 [&control] { control.OnClickCloseFindBattleButton(); });
    screen.onShown = [this] { Shown(); };
    // Only the row counter restarts here. The entries stay until the list is next shown, because a
    // delayed join closes the list while it is still running inside one of them.
    screen.onHidden = [this] { count = 0; };
}

FindBattleMenu::~FindBattleMenu() {
    // An empty handler replaces the one that captured this, so the service cannot call into a
    // destroyed menu.
    control_.control().SubscribeAddBattleDetail({});
}

void FindBattleMenu::Initial() {
    control_.control().SubscribeAddBattleDetail(
        [this](const std::string& battleAddress, const std::string& battleName) {
            AddBattleDetail(battleAddress, battleName);
        });
}

void FindBattleMenu::Shown() {
    // Starts in the searching state: the message shows and the heading is hidden until
    // AddBattleDetail lists the first host.
    message->SetActive(true);
    title->SetActive(false);
    RemoveEntries();
}

void FindBattleMenu::RemoveEntries() {
    // The nodes first: they hold the entries' clicks and pending joins.
    RemoveChildren(*GameRooms);
    entries_.clear();
}

// Adds one row per call at the position given by count: with count 2 the button is GameRoom2 at
// height 240 - 2 * 120 = 0. The button is made without a click handler, and the GameBattleDetail
// constructor sets it.
void FindBattleMenu::AddBattleDetail(const std::string& battleAddress,
                                     const std::string& battleName) {
    auto& button = presentation::AddTextButton(*GameRooms, "GameRoom" + std::to_string(count),
                                               battleName, kCentre, glm::vec2(0.0f), kRowSize,
                                               &ctx_.scheduler.clock(), {});
    button.color(presentation::kNormalLook);
    button.node().SetLocalScale(glm::vec3(1.0f));
    button.node().SetLocalPosition(RowPosition(kFirstHeight, kStep, count));
    auto& entry =
        *entries_.emplace_back(std::make_unique<GameBattleDetail>(button, control_, ctx_));
    entry.Initial(battleAddress, battleName);
    if (GameRooms->childCount() > 0) {
        message->SetActive(false);
        title->SetActive(true);
    }
    ++count;
}

void GameRoomMenu::SeatLabel::SetText(const std::string& text) {
    if (alive()) label_.text = text;
}

GameRoomMenu::GameRoomMenu(platform::Node& parent, FrontEndContext& ctx)
    : menuEffet(parent, "GameRoomMenu", kScreenSize, kRoomTitleKey, ctx), ctx_(ctx) {
    playersName = &RowsNode(menuEffet.panel().frame(), "playersName");
}

void GameRoomMenu::CreatePlayerSpace(int number) {
    // Seats are made once per opening: a second call finds rows already there and does nothing,
    // until Popup clears them for the next room.
    if (number == 0 || playersName->childCount() > 0) return;
    for (int i = 0; i < number; ++i) {
        auto& plate = presentation::AddWidget<platform::UIPanel>(
            *playersName, "Seat" + std::to_string(i), kCentre, glm::vec2(0.0f), kRowSize);
        plate.colour = kSeatPlate;
        plate.node().SetLocalScale(glm::vec3(1.0f));
        plate.node().SetLocalPosition(RowPosition(kFirstHeight, kStep, i));
        auto& text = presentation::AddFillingText(plate.node(), 32.0f);
        text.text = ctx_.localisation.Text(kSeatWaitingKey);
        // made_ owns the label, while empty and full only borrow it. The pointer stays good when
        // made_ grows, because the vector moves the unique_ptrs and not the labels.
        empty.push_back(made_.emplace_back(std::make_unique<SeatLabel>(text)).get());
    }
}

GameRoomMenu::SeatLabel* GameRoomMenu::RequestPlayerLabel() {
    // Null tells the caller that no seat is free, either because all are taken or because none
    // have been made yet.
    if (empty.empty()) return nullptr;
    SeatLabel* label = empty.front();
    // Taking from the front while returned labels join the back gives the order top to bottom,
    // then longest free first.
    empty.erase(empty.begin());
    full.push_back(label);
    return label;
}

// Returns a seat to the back of the queue. With seats 0 and 1 taken out of four, giving back 0
// leaves empty as 2, 3, 0. A label that is not in full, such as one already returned, is ignored,
// so no seat can be queued twice.
void GameRoomMenu::RemovePlayerLabel(net::RoomLabel* player) {
    if (!isEnable) return;
    const auto at = std::find(full.begin(), full.end(), player);
    if (at == full.end()) return;
    // Read before the erase, which invalidates the iterator; it also gives the SeatLabel pointer
    // without casting the interface pointer.
    SeatLabel* label = *at;
    label->SetText(std::string(kFreeSeat));
    full.erase(at);
    empty.push_back(label);
}

void GameRoomMenu::Popup() {
    // Both lists point at labels whose text nodes are about to be destroyed, so they are emptied
    // too. made_ is left alone.
    empty.clear();
    full.clear();
    RemoveChildren(*playersName);
    isEnable = true;
    menuEffet.Popup();
}

void GameRoomMenu::GoDown() {
    // From here on RemovePlayerLabel ignores returned labels, so the seats keep their text while
    // the screen shrinks.
    isEnable = false;
    menuEffet.GoDown();
}

void GameRoomMenu::HideAtOnce() {
    isEnable = false;
    menuEffet.HideAtOnce();
}

NetworkUIModule* NetworkUIModule::share = nullptr;

NetworkUIModule::NetworkUIModule(platform::Node& uiRoot, FrontEndContext& ctx,
                                 net::BattleService& control)
    : gameRoomMenu(uiRoot, ctx),
      findBattleMenu(uiRoot, "FindBattleMenu", kScreenSize, kFindTitleKey, ctx),
      disconnectedMenu(uiRoot, "DisconnectedMenu", kPopupSize, kLostTitleKey, ctx),
      networkErrorMenu(uiRoot, "NetworkErrorMenu", kPopupSize, kErrorTitleKey, ctx),
      fullGameroom(uiRoot, "FullGameroomMenu", kPopupSize, kFullTitleKey, ctx),
      findBattle(findBattleMenu, *this, ctx),
      ctx_(ctx),
      control_(control) {
    gameRoomMenu.menuEffet.panel().Button("GameRoomClose", kCloseKey, kBottom, {0.0f, 10.0f},
                                          kCloseSize, [this] { OnClickCloseGameRoomButton(); });
    BuildPopup(disconnectedMenu, kLostTextKey, "DisconnectedOkay",
               [this] { OnClickConnectionLostButton(); });
    BuildPopup(networkErrorMenu, kErrorTextKey, "NetworkErrorOkay",
               [this] { OnClickNetworkErrorButton(); });
    BuildPopup(fullGameroom, kFullTextKey, "FullGameroomOkay",
               [this] { OnClickFullGameroomButton(); });
    // The subscription waits until the constructor body because control_ is declared after
    // findBattle: while findBattle is being constructed, control() would read a reference not yet
    // bound.
    findBattle.Initial();
    share = this;
    // Announced last, so whoever receives the pointer finds every screen built.
    if (ctx_.networkMenus) ctx_.networkMenus(this);
}

NetworkUIModule::~NetworkUIModule() {
    // Cleared only if it still points here, so a module made later keeps its place.
    if (share == this) share = nullptr;
    if (ctx_.networkMenus) ctx_.networkMenus(nullptr);
}

void NetworkUIModule::CreateBattle(int numberOfPlayer) {
    if (control_.isNetworkPortAvailable()) {
        // The room opens first: its Popup clears the seats, and any made during CreateBattle must
        // survive.
        gameRoomMenu.Popup();
        control_.CreateBattle(numberOfPlayer);
    } else {
        networkErrorMenu.Popup();
    }
}

void NetworkUIModule::FindBattle() {
    if (control_.isNetworkPortAvailable()) {
        // Shown empties the list, so it has to run before the service can report hosts.
        findBattleMenu.Popup();
        control_.FindBattle();
    } else {
        networkErrorMenu.Popup();
    }
}

void NetworkUIModule::OnClickCloseFindBattleButton() {
    findBattleMenu.GoDown();
    Raise(onClickBackFromFindBattleUI);
    control_.StopFindingBattle();
}

void NetworkUIModule::OnClickCloseGameRoomButton() {
    // The room is still enabled while the service stops, so labels given back during this call are
    // still accepted.
    control_.StopCreateBattle();
    gameRoomMenu.GoDown();
    Raise(onClickBackFromGameRoomUI);
}

void NetworkUIModule::JoinedBattleGotoGameroom() {
    findBattleMenu.GoDown();
    gameRoomMenu.Popup();
}

void NetworkUIModule::ClientLostConnectionInGameroom() {
    gameRoomMenu.GoDown();
    disconnectedMenu.Popup();
}

void NetworkUIModule::GameroomFullClientCannotJoin() {
    // Hidden without the shrinking animation, so the popup does not appear over a room still
    // closing.
    gameRoomMenu.HideAtOnce();
    fullGameroom.Popup();
}

// Leaves the disconnected flag set; only pressing a popup's button clears it, so a second call
// before that shows the popup again.
bool NetworkUIModule::CheckLostConnection() {
    if (!control_.isDisconnected()) return false;
    Raise(disableMainmenu);
    disconnectedMenu.Popup();
    return true;
}

void NetworkUIModule::OnClickConnectionLostButton() {
    control_.SetDisconnected(false);
    disconnectedMenu.GoDown();
    Raise(onClickBackFromNetworkUI);
}

void NetworkUIModule::OnClickNetworkErrorButton() {
    control_.SetDisconnected(false);
    networkErrorMenu.GoDown();
    Raise(onClickBackFromNetworkUI);
}

void NetworkUIModule::OnClickFullGameroomButton() {
    fullGameroom.GoDown();
    Raise(onClickBackFromNetworkUI);
    // HideAtOnce has already disabled the room, so labels given back while the service stops are
    // ignored.
    control_.StopCreateBattle();
}

void NetworkUIModule::CreateGameroomSpace(int numberOfPlayer) {
    gameRoomMenu.CreatePlayerSpace(numberOfPlayer);
}

net::RoomLabel* NetworkUIModule::RequestGameroomPlayerLabel() {
    return gameRoomMenu.RequestPlayerLabel();
}

void NetworkUIModule::RemoveGameroomPlayerLabel(net::RoomLabel* playerLabel) {
    gameRoomMenu.RemovePlayerLabel(playerLabel);
}

// The text of a vacated seat, kFreeSeat, is a fixed string and not a key, so it is not listed.
std::vector<std::string_view> NetworkUIModule::TextKeys() {
    return {kFindTitleKey, kSearchingKey, kRoomTitleKey, kSeatWaitingKey,
            kCloseKey,     kLostTitleKey, kLostTextKey,  kErrorTitleKey,
            kErrorTextKey, kFullTitleKey, kFullTextKey,  kOkayKey};
}

}  // namespace skyrace::frontend
