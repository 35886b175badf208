#pragma once
// The capture effects. LaserEffect is the match's one beam: from an object (a flying stack's
// picker, the light ball) to a point, for a given time, retargeted by a shot during a shot, its
// picture streaming along it, parked far out of view when idle; it sounds on every shot.
// LightBall is the glowing source of the third-six penalty's beams. FireEffect is the burst
// left where pieces were shot (fire) or where a stack comes down after a capture (smoke). In
// the dark themes (black ambient light) the ball and the fire carry lights of their own.
// MatchEffects is the core's EffectsPort over them; bursts are pooled, so a capture creates no
// nodes once the pool has grown to the most bursts seen at once.
#include <memory>
#include <vector>

#include "core/match.hpp"
#include "core/presentation_ports.hpp"
#include "platform/light.hpp"
#include "platform/renderer.hpp"
#include "platform/scene.hpp"
#include "platform/task.hpp"
#include "presentation/sound_manager.hpp"

namespace skyrace::presentation {

/// Where an idle beam waits.
inline constexpr glm::vec3 kParkedBeam{0.0f, 10000.0f, 0.0f};

/// Whether the environment is a dark theme's (black ambient light).
[[nodiscard]] bool IsDark(const platform::Environment& environment);

class LaserEffect {
  public:
    /// The beam's node goes under `parent`. `sound` plays the beam's sound; `renderer`, when
    /// given, holds the beam materials whose pictures stream along the beam.
    LaserEffect(platform::Node& parent, platform::Scheduler& scheduler, SoundManager* sound,
                platform::Renderer* renderer);
    ~LaserEffect();
    LaserEffect(const LaserEffect&) = delete;
    LaserEffect& operator=(const LaserEffect&) = delete;

    /// The beam of the running match scene, or null.
    [[nodiscard]] static LaserEffect* GetLaser();

    /// A beam from the object `orginal` (followed while it moves) to `targetPosition` for
    /// `length` seconds. A shot during a running beam retargets it and restarts its time.
    void Fire(const platform::Node& orginal, glm::vec3 targetPosition, float length);
    /// The same from a fixed point.
    void Fire(glm::vec3 from, glm::vec3 targetPosition, float length);

    [[nodiscard]] bool isRunning() const { return isRunning_; }
    [[nodiscard]] glm::vec3 target() const { return target_; }
    [[nodiscard]] float duration() const { return duration_; }
    [[nodiscard]] float offsetY() const { return offsetY_; }
    [[nodiscard]] platform::Node& node() const { return beam_; }

  private:
    void Start(glm::vec3 targetPosition, float length);
    platform::Task BeamTask();
    void Park();

    platform::Scheduler& scheduler_;
    SoundManager* sound_;
    platform::Renderer* renderer_;
    platform::Node& beam_;
    platform::Node& anchor_;  // the start of a beam from a fixed point
    const platform::Node* from_ = nullptr;
    platform::WeakLife fromLife_;
    glm::vec3 lastFrom_{0.0f};
    glm::vec3 target_{0.0f};
    float offsetY_ = 0.0f;
    float duration_ = 0.0f;
    bool isRunning_ = false;
};

class LightBall {
  public:
    /// Made inactive under `parent`; Show puts it up.
    LightBall(platform::Node& parent, LaserEffect& laser);

    /// Puts the ball up at world (0, 1, 0), with its light when `dark`.
    void Show(bool dark);
    void Hide();
    /// A beam from the ball to `targetPosition` for `length` seconds.
    void Fire(glm::vec3 targetPosition, float length);

    [[nodiscard]] platform::Node& node() const { return node_; }
    [[nodiscard]] platform::Light& light() const { return light_; }

  private:
    LaserEffect& laser_;
    platform::Node& node_;
    platform::Light& light_;
};

class FireEffect {
  public:
    enum class Style : std::uint8_t { Fire, Smoke };
    static constexpr int kPuffs = 7;
    /// How long a burst lasts, seconds.
    static constexpr double kFireSeconds = 0.7;
    static constexpr double kSmokeSeconds = 0.9;

    /// Made inactive under `parent`.
    FireEffect(platform::Node& parent, Style style, platform::Scheduler& scheduler);
    /// Bursts at `at`, with its light when `dark` (fire only); ends by itself.
    void Spawn(glm::vec3 at, bool dark);

    [[nodiscard]] bool running() const { return node_.activeSelf(); }
    [[nodiscard]] Style style() const { return style_; }
    [[nodiscard]] platform::Node& node() const { return node_; }
    [[nodiscard]] platform::Light& light() const { return light_; }

  private:
    platform::Task Play();
    /// Puts every puff where it is `t` (0..1) into the burst.
    void Pose(float t);

    Style style_;
    platform::Scheduler& scheduler_;
    platform::Node& node_;
    platform::Light& light_;
    platform::Node* puffs_[kPuffs] = {};
};

class MatchEffects final : public core::EffectsPort {
  public:
    /// The effects live under a node "Effects" of `root`; `environment` tells dark from light.
    MatchEffects(platform::Node& root, platform::Scheduler& scheduler,
                 const platform::Environment& environment, SoundManager* sound = nullptr,
                 platform::Renderer* renderer = nullptr);
    ~MatchEffects() override;
    MatchEffects(const MatchEffects&) = delete;
    MatchEffects& operator=(const MatchEffects&) = delete;

    /// The match whose picker a flying stack's beam starts at (followed as it flies).
    void Attach(core::Match& match);

    void SpawnSmoke(glm::vec3 at) override;
    void SpawnFire(glm::vec3 at) override;
    void FireLaser(glm::vec3 from, glm::vec3 to, float seconds) override;
    void CreateLightBall() override;
    void FireLightBall(glm::vec3 target, float seconds) override;
    void DestroyLightBall() override;

    [[nodiscard]] LaserEffect& laser() { return laser_; }
    /// The light ball while one is up, else null.
    [[nodiscard]] LightBall* lightBall() { return ballUp_ ? &ball_ : nullptr; }
    [[nodiscard]] platform::Node& node() const { return node_; }
    /// Bursts still running.
    [[nodiscard]] int runningBursts() const;

  private:
    void Spawn(FireEffect::Style style, glm::vec3 at);

    platform::Node& root_;
    platform::Node& node_;
    platform::WeakLife nodeLife_;  // the root may go first, taking the effects' node with it
    platform::Scheduler& scheduler_;
    const platform::Environment& environment_;
    core::Match* match_ = nullptr;
    LaserEffect laser_;
    LightBall ball_;
    bool ballUp_ = false;
    std::vector<std::unique_ptr<FireEffect>> bursts_;
};

}  // namespace skyrace::presentation
