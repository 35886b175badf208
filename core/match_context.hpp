#pragma once
// What every object of one match shares: the task scheduler and tweens of its frame loop, the
// presentation ports and the touch colour (whose pieces a person may touch now).
#include "core/presentation_ports.hpp"
#include "platform/task.hpp"
#include "platform/tween.hpp"

namespace skyrace::core {

struct MatchContext {
    platform::Scheduler& scheduler;
    platform::Tweens& tweens;
    Ports ports = Ports::Null();
    /// The colour whose pieces may be touched; -1 while no piece may be touched.
    int touchColor = -1;
};

}  // namespace skyrace::core
