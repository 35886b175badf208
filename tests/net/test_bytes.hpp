#pragma once
// Byte strings for the net tests, written the way frames are shown: "09 00 05 00 FB".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skyrace::net::testing {

/// Bytes of space-separated hex pairs; the test data is trusted, so no error handling.
inline std::vector<std::uint8_t> Bytes(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

}  // namespace skyrace::net::testing
