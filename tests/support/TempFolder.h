#pragma once

#include <stdlib.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace wb::test {

/// A fresh, uniquely named temporary folder (mkdtemp), removed with everything in it when this goes.
/// Tests run in parallel processes, so fixed names would let one test delete another's files.
class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "wb-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error("mkdtemp failed", pattern,
                                                    std::error_code(errno, std::generic_category()));
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace wb::test
