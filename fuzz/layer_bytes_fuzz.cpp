// libFuzzer entry for CheckLayerBytes; a failed property traps so libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!skyrace::fuzz::CheckLayerBytes({data, size})) __builtin_trap();
    return 0;
}
