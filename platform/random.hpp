#pragma once
// The injectable source of randomness: uniform integers in an inclusive range.
#include <cstdint>

namespace skyrace::platform {

class Random {
  public:
    virtual ~Random() = default;
    /// A uniformly distributed integer in [lo, hi] (lo when hi < lo).
    [[nodiscard]] virtual int Uniform(int lo, int hi) = 0;
};

}  // namespace skyrace::platform
