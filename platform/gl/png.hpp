#pragma once
// PNG files of pictures (screenshots).
#include <string>

#include "platform/image.hpp"

namespace skyrace::platform::gl {

/// Writes the picture as an RGBA PNG. A regular file (new or old) is replaced only once the
/// whole picture is on disk, so a full disk leaves the old file or none, never a truncated one;
/// the new file keeps the permissions of the old one (a new one gets the usual ones). When the
/// folder refuses the temporary file beside it, an existing file is overwritten in place. A
/// device or pipe is written directly. False, with the reason in `why` when given, on failure.
bool WritePng(const Image& image, const std::string& path, std::string* why = nullptr);
/// Reads a PNG as RGBA; an empty picture when the file is missing or not a PNG.
[[nodiscard]] Image ReadPng(const std::string& path);

}  // namespace skyrace::platform::gl
