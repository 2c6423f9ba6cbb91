/*
 * Gives a test its own data folder through an environment variable, then puts the old value back
 * and deletes the folder with its contents.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace wb::test {

/// A fresh temporary folder that WORLDBREAKER_DATA_DIR points at while it lives.
class TempDataFolder {
  public:
    TempDataFolder() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "wb-data-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        if (const char* old = std::getenv("WORLDBREAKER_DATA_DIR")) {
            previous_ = old;
        }
        ::setenv("WORLDBREAKER_DATA_DIR", path_.c_str(), 1);
    }
    ~TempDataFolder() {
        // An empty optional means the variable was unset before, so it is removed rather than set
        // to an empty value.
        if (previous_) {
            ::setenv("WORLDBREAKER_DATA_DIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("WORLDBREAKER_DATA_DIR");
        }
        // With an error code, a failed delete does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

}  // namespace wb::test
