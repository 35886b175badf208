#pragma once
// A fresh empty folder per test, made with mkdtemp under the system's temporary folder and removed
// with everything in it afterwards. Its name starts with the test's name so a left-over folder can
// be traced, and ends in random letters so runs of other users, parallel CTest processes and
// repeated runs never meet in one folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace skyrace::test_support {

/// The scratch folder of one test: every file a test writes goes below path().
class ScratchDir {
  public:
    ScratchDir() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            test ? std::string(test->test_suite_name()) + "." + test->name() : "test";
        // Only letters, digits and a few marks, and short enough to stay one path component.
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
        }
        if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
        const std::string pattern =
            (std::filesystem::temp_directory_path() / ("skyrace-" + name + "-XXXXXX")).string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = buffer.data();
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
        return path_ / name;
    }

  private:
    static constexpr std::size_t kMaxNameLength = 120;
    std::filesystem::path path_;
};

}  // namespace skyrace::test_support
