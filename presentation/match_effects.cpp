/*
 * Requests reach MatchEffects, which passes them to the beam, the light ball or an idle burst. The
 * beam and the bursts are animated by coroutines that do one step per frame and put their nodes
 * away when their time is up. The ball shoots through the same LaserEffect as everything else, so
 * a new shot takes over a beam still in flight. A burst's active node is also its busy flag, which
 * is how the pool knows what it may reuse.
 */
#include "presentation/match_effects.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

#include "platform/camera.hpp"
#include "presentation/art_ids.hpp"

namespace skyrace::presentation {

namespace {
// Set by the latest LaserEffect constructed. A destructor clears it only if it still points to
// that object, so destroying an older beam does not hide a newer one.
LaserEffect* laserInstance = nullptr;

/// A light of the effects: a point light with its range and intensity, off until switched on.
platform::Light& AddPointLight(platform::Node& node, float range, float intensity,
                               glm::vec3 colour) {
    platform::Light& l = node.AddBehaviour<platform::Light>();
    l.type = platform::LightType::Point;
    l.range = range;
    l.intensity = intensity;
    l.colour = colour;
    l.enabled = false;
    return l;
}

constexpr float kBallLightRange = 7.0f;
constexpr float kBallLightIntensity = 1.0f;
constexpr float kFireLightRange = 2.5f;
// The intensity at the start of a burst; Pose scales it down to nothing as the burst ages.
constexpr float kFireLightIntensity = 3.0f;
}  // namespace

// An exact comparison: an ambient of (0, 0, 0.01) already counts as light.
bool IsDark(const platform::Environment& environment) {
    return environment.ambient == glm::vec3(0.0f);
}

// ---- LaserEffect

LaserEffect::LaserEffect(platform::Node& parent, platform::Scheduler& scheduler,
                         SoundManager* sound, platform::Renderer* renderer)
    : scheduler_(scheduler),
      sound_(sound),
      renderer_(renderer),
      beam_(parent.AddChild("LaserEffect")),
      anchor_(parent.AddChild("Laser Start")) {
    // Both strips hang under beam_, so moving, turning and stretching that one node carries the
    // wide red beam and its core together.
    platform::Node& strip1 = beam_.AddChild("effect1");
    strip1.render.shape = art::kShapeBeam;
    strip1.render.material = art::kMaterialBeam1;
    platform::Node& strip2 = beam_.AddChild("effect2");
    strip2.render.shape = art::kShapeBeam;
    strip2.render.material = art::kMaterialBeam2;
    strip2.SetLocalScale({0.45f, 0.45f, 1.0f});  // a thin bright core inside the red beam
    Park();
    laserInstance = this;
}

LaserEffect::~LaserEffect() {
    if (laserInstance == this) laserInstance = nullptr;
}

LaserEffect* LaserEffect::GetLaser() {
    return laserInstance;
}

// The life token is kept beside the pointer so that BeamTask can tell when the object is gone
// before reading it. The position is stored at once, giving the beam a start even if the object
// goes before the first frame.
void LaserEffect::Fire(const platform::Node& orginal, glm::vec3 targetPosition, float length) {
    from_ = &orginal;
    fromLife_ = orginal.life();
    lastFrom_ = orginal.WorldPosition();
    Start(targetPosition, length);
}

// Moving the anchor node there and firing from it lets a fixed point take the same path as a
// moving object.
void LaserEffect::Fire(glm::vec3 from, glm::vec3 targetPosition, float length) {
    anchor_.SetWorldPosition(from);
    Fire(anchor_, targetPosition, length);
}

void LaserEffect::Start(glm::vec3 targetPosition, float length) {
    target_ = targetPosition;
    duration_ = length;
    if (sound_ != nullptr) sound_->PlayLaserSound();
    // A running task reads the new target and duration on its next frame. A second task beside it
    // would subtract the frame time twice and halve the beam's life.
    if (!isRunning_) scheduler_.Start(BeamTask(), beam_);
}

void LaserEffect::Park() {
    beam_.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    beam_.SetLocalScale(glm::vec3(1.0f));
    beam_.SetWorldPosition(kParkedBeam);
}

// Follows the source and stretches the beam to the target each frame until the time runs out. A
// frame is drawn before its time is subtracted, so even a length of 0 shows once, and 0.05 s at
// 0.02 s a frame draws at 0.05, 0.03 and 0.01 and then stops.
platform::Task LaserEffect::BeamTask() {
    isRunning_ = true;
    for (;;) {
        // The negated test matters for NaN: every comparison with it is false, so a plain
        // `duration_ < 0` would never end the loop.
        if (!(duration_ >= 0.0f)) break;  // below 0, or not a number
        // Once the source is gone the beam keeps starting from its last known position.
        if (!fromLife_.expired()) lastFrom_ = from_->WorldPosition();
        beam_.SetWorldPosition(lastFrom_);
        const float distance = glm::distance(lastFrom_, target_);
        // Points this close together give no usable direction, so the beam keeps its previous
        // rotation.
        if (distance > 1e-4f) platform::LookAt(beam_, target_);
        // The beam mesh is one unit long on z, so a distance of 3 needs a z scale of 3; the width
        // is unchanged.
        beam_.SetLocalScale({1.0f, 1.0f, distance});
        const float dt = static_cast<float>(scheduler_.clock().deltaTime()) / 1e6f;
        // Not reset between shots, so the streaming picture carries on from where the last beam
        // left it. The frame time is in microseconds, hence the division by 1e6 above.
        offsetY_ -= 2.0f * dt;
        if (renderer_ != nullptr) {
            for (int id : {art::kMaterialBeam1, art::kMaterialBeam2}) {
                if (platform::Material* m = renderer_->FindMaterial(id))
                    m->textureOffset = {0.0f, offsetY_};
            }
        }
        duration_ -= dt;
        co_await platform::NextFrame();
    }
    Park();
    // Lets the next Start launch a new task; left true, later shots would play their sound without
    // a beam.
    isRunning_ = false;
}

// ---- LightBall

LightBall::LightBall(platform::Node& parent, LaserEffect& laser)
    : laser_(laser),
      node_(parent.AddChild("LightBall")),
      light_(AddPointLight(node_, kBallLightRange, kBallLightIntensity, {1.0f, 0.92f, 0.7f})) {
    node_.render.shape = art::kShapeLightBall;
    node_.render.material = art::kMaterialLightBall;
    // Hidden until Show, though the node exists from the start and is reused by each ball.
    node_.SetActive(false);
}

void LightBall::Show(bool dark) {
    node_.SetWorldPosition({0.0f, 1.0f, 0.0f});
    // Decided at each Show, so a change of theme takes effect with the next ball.
    light_.enabled = dark;
    node_.SetActive(true);
}

void LightBall::Hide() {
    node_.SetActive(false);
    light_.enabled = false;
}

void LightBall::Fire(glm::vec3 targetPosition, float length) {
    // Passes the node rather than its position, so the beam tracks the ball.
    laser_.Fire(node_, targetPosition, length);
}

// ---- FireEffect

FireEffect::FireEffect(platform::Node& parent, Style style, platform::Scheduler& scheduler)
    : style_(style),
      scheduler_(scheduler),
      node_(parent.AddChild(style == Style::Fire ? "FireEffect" : "SmokeEffect")),
      light_(AddPointLight(node_.AddChild("Light"), kFireLightRange, kFireLightIntensity,
                           {1.0f, 0.6f, 0.3f})) {
    light_.node().SetLocalPosition({0.0f, 1.5f, 0.0f});
    // The puffs are created once and only posed afterwards, so replaying a burst adds no nodes.
    for (int i = 0; i < kPuffs; ++i) {
        platform::Node& puff = node_.AddChild("Puff");
        puff.render.shape = art::kShapePuff;
        puff.render.material = style == Style::Fire ? art::kMaterialFire : art::kMaterialSmoke;
        puffs_[i] = &puff;
    }
    // An inactive node makes running() false, which marks the burst as free.
    node_.SetActive(false);
}

// Call only on an idle burst, as MatchEffects::Spawn does: a second Play on the same node would
// pose the puffs against the first and hide them when the earlier one ended.
void FireEffect::Spawn(glm::vec3 at, bool dark) {
    node_.SetWorldPosition(at);
    light_.enabled = dark && style_ == Style::Fire;
    // Posed before the node is shown, or a reused burst would appear with the last pose of its
    // previous run.
    Pose(0.0f);
    node_.SetActive(true);
    scheduler_.Start(Play(), node_);
}

void FireEffect::Pose(float t) {
    const bool fire = style_ == Style::Fire;
    // Fast at first, then slowing: halfway through, at t = 0.5, the puffs have already covered
    // 0.75 of their way.
    const float out = 1.0f - (1.0f - t) * (1.0f - t);  // ease out
    for (int i = 0; i < kPuffs; ++i) {
        // Puffs spread evenly round the burst, every other one a little higher and wider.
        const float a = glm::two_pi<float>() * (static_cast<float>(i) + 0.3f * (i % 2)) / kPuffs;
        // Odd puffs travel 1.3 times as far. Near the end of a fire an even puff is about 0.75 out
        // and 0.95 up, an odd one about 0.98 out and 1.19 up.
        const float lift = i % 2 == 0 ? 1.0f : 1.3f;
        const glm::vec2 dir(std::cos(a), std::sin(a));
        platform::Node& p = *puffs_[i];
        if (fire) {
            const float r = 0.75f * out * lift;
            p.SetLocalPosition({dir.x * r, 0.15f + 0.8f * out * lift, dir.y * r});
            p.SetLocalScale(glm::vec3(0.25f + 0.55f * (1.0f - t)));
            // Fire blends additively, so it fades by darkening its colour to black; smoke blends
            // by alpha and fades through that instead.
            p.render.tint = glm::vec4(glm::vec3(1.0f - t), 1.0f);
        } else {
            const float r = 0.5f * out * lift;
            p.SetLocalPosition({dir.x * r, 0.1f + 1.1f * out * lift, dir.y * r});
            p.SetLocalScale(glm::vec3(0.45f + 0.75f * t));
            p.render.tint = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f - t);
        }
    }
    // Set for smoke too, where it has no effect because Spawn leaves that light off.
    light_.intensity = kFireLightIntensity * (1.0f - t);
}

platform::Task FireEffect::Play() {
    const platform::Clock& clock = scheduler_.clock();
    const platform::Micros start = clock.now();
    const auto length = platform::ToMicros(style_ == Style::Fire ? kFireSeconds : kSmokeSeconds);
    for (;;) {
        // Measured from the clock at the start rather than by adding up frames, so the burst lasts
        // equally long at any frame rate.
        const float t = static_cast<float>(clock.now() - start) / static_cast<float>(length);
        // Leaving before Pose keeps t below 1, within the range Pose expects.
        if (t >= 1.0f) break;
        Pose(t);
        co_await platform::NextFrame();
    }
    light_.enabled = false;
    // Returns the burst to the pool, since running() reads this flag.
    node_.SetActive(false);
}

// ---- MatchEffects

MatchEffects::MatchEffects(platform::Node& root, platform::Scheduler& scheduler,
                           const platform::Environment& environment, SoundManager* sound,
                           platform::Renderer* renderer)
    : root_(root),
      node_(root.AddChild("Effects")),
      nodeLife_(node_.life()),
      scheduler_(scheduler),
      environment_(environment),
      laser_(node_, scheduler, sound, renderer),
      ball_(node_, laser_) {
    // Enough for a fly that shoots two cells and the smoke of the stack coming down.
    for (FireEffect::Style style :
         {FireEffect::Style::Fire, FireEffect::Style::Fire, FireEffect::Style::Smoke}) {
        bursts_.push_back(std::make_unique<FireEffect>(node_, style, scheduler_));
    }
}

// The bursts go before the node that holds their children. laser_ and ball_ are destroyed after
// this body, when their nodes are already gone, so their destructors must not touch those nodes.
MatchEffects::~MatchEffects() {
    bursts_.clear();
    // If the root went first it took this node along, and root_ itself must not be used then.
    if (!nodeLife_.expired()) root_.DestroyChild(node_);
}

void MatchEffects::Attach(core::Match& match) {
    match_ = &match;
}

// Takes the first idle burst of the style and adds a new one only when all of them are busy. The
// pool does not shrink until the destructor.
void MatchEffects::Spawn(FireEffect::Style style, glm::vec3 at) {
    FireEffect* burst = nullptr;
    for (const auto& b : bursts_) {
        if (b->style() == style && !b->running()) {
            burst = b.get();
            break;
        }
    }
    if (burst == nullptr) {
        bursts_.push_back(std::make_unique<FireEffect>(node_, style, scheduler_));
        burst = bursts_.back().get();
    }
    burst->Spawn(at, IsDark(environment_));
}

void MatchEffects::SpawnSmoke(glm::vec3 at) {
    Spawn(FireEffect::Style::Smoke, at);
}

void MatchEffects::SpawnFire(glm::vec3 at) {
    Spawn(FireEffect::Style::Fire, at);
}

void MatchEffects::FireLaser(glm::vec3 from, glm::vec3 to, float seconds) {
    // The core names the beam's start by where the picker is now; the beam then follows the
    // flying picker rather than staying where the shot began.
    if (match_ != nullptr && glm::distance(match_->picker.WorldPosition(), from) < 1e-3f) {
        laser_.Fire(match_->picker, to, seconds);
    } else {
        // Also the path when no match is attached, or when the start is 0.001 or more from the
        // picker; the beam's start then stays put.
        laser_.Fire(from, to, seconds);
    }
}

void MatchEffects::CreateLightBall() {
    ball_.Show(IsDark(environment_));
    ballUp_ = true;
}

void MatchEffects::FireLightBall(glm::vec3 target, float seconds) {
    // Without a ball up the shot is dropped, sound included.
    if (ballUp_) ball_.Fire(target, seconds);
}

// The ball is hidden, not destroyed, so a beam it has already fired runs out its time from the
// same place.
void MatchEffects::DestroyLightBall() {
    ball_.Hide();
    ballUp_ = false;
}

int MatchEffects::runningBursts() const {
    return static_cast<int>(
        std::count_if(bursts_.begin(), bursts_.end(), [](const auto& b) { return b->running(); }));
}

}  // namespace skyrace::presentation
