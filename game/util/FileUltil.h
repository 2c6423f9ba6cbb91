#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace wb {

/// Stateless file helpers.
class FileUltil {
  public:
    /// Writes `datas` as the whole content of `pathfile`, creating missing folders. `isReplace` deletes an
    /// existing file first; a folder at `pathfile` is never deleted. File-system errors (no space, no
    /// permission, a folder in the way) throw std::filesystem::filesystem_error.
    static void WriteFile(std::string_view pathfile, std::span<const uint8_t> datas, bool isReplace);
};

}  // namespace wb
