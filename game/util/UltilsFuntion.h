#pragma once

#include <string>
#include <string_view>

namespace wb {

/// Stateless helpers for resources.
class UltilsFuntion {
  public:
    /// The whole text of the text resource at `path`, or "" when there is none.
    static std::string LoadTextFile(std::string_view path);
};

}  // namespace wb
