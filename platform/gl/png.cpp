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

/// Writes the whole picture into `fd` and closes it, first flushing it to disk when `flush` (a
/// regular file); "" or why not.
std::string WriteAndClose(int fd, const std::vector<unsigned char>& bytes, bool flush) {
    const bool written = WriteAll(fd, bytes) && (!flush || ::fsync(fd) == 0);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) return std::strerror(writeError);
    return closed ? "" : std::strerror(errno);
}

/// Writes into something that cannot be replaced by a rename (a device, a pipe); "" or why not.
std::string WriteInPlace(const std::string& path, const std::vector<unsigned char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    return WriteAndClose(fd, bytes, false);
}

/// Overwrites the regular file `target` itself: for a file the user may write in a folder that
/// refuses new files. It must still be a regular file once open; it is cut to nothing, written
/// and flushed to disk. "" or why not.
std::string OverwriteInPlace(const std::filesystem::path& target,
                             const std::vector<unsigned char>& bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (::ftruncate(fd, 0) != 0) {
        error = errno;
    }
    if (error == 0) return WriteAndClose(fd, bytes, true);
    ::close(fd);
    return std::strerror(error);
}

/// Writes a temporary file beside `target`, flushes it to disk and renames it into place; on
/// any failure removes it again. When the folder refuses the temporary file, an existing
/// `target` is overwritten in place instead. "" or why not.
std::string Replace(const std::filesystem::path& target, const std::vector<unsigned char>& bytes) {
    // A short fixed name, so that any name the folder takes for the target leaves room for it.
    std::string temp = (target.parent_path() / ".skyrace-XXXXXX").string();
    // An existing file keeps its permissions (a private picture stays private); a new one gets
    // the usual permissions of a new file, not mkstemp's private ones.
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (exists && (errno == EACCES || errno == EPERM)) return OverwriteInPlace(target, bytes);
        return std::strerror(errno);
    }
    std::string why;
    if (::fchmod(fd, exists ? old.st_mode & 07777 : 0666 & ~mask) != 0) {
        why = std::strerror(errno);
        ::close(fd);
    } else {
        why = WriteAndClose(fd, bytes, true);
    }
    if (why.empty() && ::rename(temp.c_str(), target.c_str()) != 0) why = std::strerror(errno);
    if (!why.empty()) ::unlink(temp.c_str());
    return why;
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
