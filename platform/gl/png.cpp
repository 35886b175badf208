#include "platform/gl/png.hpp"

#include <fcntl.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace skyrace::platform::gl {

namespace {

void Append(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* from = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), from, from + size);
}

/// Writes every byte, retrying short writes; false with errno set when the file takes no more.
bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// Writes into something that cannot be replaced by a rename (a device, a pipe); "" or why not.
std::string WriteInPlace(const std::string& path, const std::vector<unsigned char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const bool written = WriteAll(fd, bytes);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) return std::strerror(writeError);
    return closed ? "" : std::strerror(errno);
}

/// Writes a temporary file beside `target`, flushes it to disk and renames it into place; on
/// any failure removes it again. "" or why not.
std::string Replace(const std::filesystem::path& target, const std::vector<unsigned char>& bytes) {
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string temp = (target.parent_path() / name).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    // mkstemp makes the file private; a picture gets the usual permissions of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) return {};
    ::unlink(temp.c_str());
    return std::strerror(error);
}

}  // namespace

bool WritePng(const Image& image, const std::string& path, std::string* why) {
    std::string error;
    std::vector<unsigned char> bytes;
    if (image.empty()) {
        error = "the picture is empty";
    } else if (stbi_write_png_to_func(Append, &bytes, image.width, image.height, 4,
                                      image.pixels.data(), image.width * 4) == 0) {
        error = "the picture cannot be encoded";
    } else {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            error = WriteInPlace(path, bytes);
        } else {
            // Through a symbolic link the file it names is replaced, not the link.
            const fs::path real = fs::exists(status) ? fs::canonical(path, ec) : fs::path(path);
            error = Replace(ec ? fs::path(path) : real, bytes);
        }
    }
    if (why != nullptr) *why = error;
    return error.empty();
}

Image ReadPng(const std::string& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (data == nullptr) return {};
    Image image(w, h);
    std::memcpy(image.pixels.data(), data, image.pixels.size());
    stbi_image_free(data);
    return image;
}

}  // namespace skyrace::platform::gl
