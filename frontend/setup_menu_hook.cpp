#include "frontend/setup_menu_hook.hpp"

#include <array>
#include <string>

#include "frontend/menu_panel.hpp"

namespace skyrace::frontend {

namespace {

/// One stand-in setup menu: a titled panel with Start and Back.
class StandInMenu {
  public:
    StandInMenu(platform::Node& parent, FrontEndContext& ctx, std::string_view panel,
                std::string_view word, std::string_view titleKey, bool canStart)
        : panel_(parent, std::string(panel), {560.0f, 260.0f}, titleKey, ctx) {
        auto& start = panel_.Button(std::string(word) + "Start", "MenuStart", {0.5f, 0.0f},
                                    {-125.0f, 40.0f}, {220.0f, 56.0f}, [&ctx] {
                                        core::GameRule& rule = ctx.rule;
                                        rule = core::GameRule();
                                        for (int c = 1; c < core::kColors; ++c) {
                                            rule.SetPlayer(c, core::PlayerType::AI);
                                            rule.SetAILevel(c, core::AILevelType::Mid);
                                        }
                                        if (ctx.request) ctx.request("NormalGame");
                                    });
        if (!canStart) {
            start.clickEnable(false);
            start.color(presentation::kDimmedLook);
        }
        panel_.Button(std::string(word) + "Back", "MenuBack", {0.5f, 0.0f}, {125.0f, 40.0f},
                      {220.0f, 56.0f}, [this] {
                          if (onBack) onBack();
                      });
    }

    std::function<void()> onBack;
    [[nodiscard]] presentation::MenuEffect& effect() { return panel_.effect(); }
    void Load() {}

  private:
    MenuPanel panel_;
};

struct StandIns {
    StandIns(platform::Node& parent, FrontEndContext& ctx)
        : single(parent, ctx, "SinglePlayMenu", "Single", "MenuSinglePlay", true),
          multi(parent, ctx, "MultiPlayMenu", "Multi", "MenuLocalMulti", true),
          net(parent, ctx, "NetPlayMenu", "Net", "MenuNetHost", false) {}
    StandInMenu single, multi, net;
};

}  // namespace

SetupMenuSet StandInSetupMenus(platform::Node& parent, FrontEndContext& ctx) {
    auto menus = std::make_shared<StandIns>(parent, ctx);
    return {menus, LinkTo(menus->single), LinkTo(menus->multi), LinkTo(menus->net), {}};
}

}  // namespace skyrace::frontend
