#pragma once
// PNG files of pictures (screenshots).
#include <string>

#include "platform/image.hpp"

namespace skyrace::platform::gl {

/// Writes the picture as an RGBA PNG; false (nothing written) when the file cannot be made.
bool WritePng(const Image& image, const std::string& path);
/// Reads a PNG as RGBA; an empty picture when the file is missing or not a PNG.
[[nodiscard]] Image ReadPng(const std::string& path);

}  // namespace skyrace::platform::gl
