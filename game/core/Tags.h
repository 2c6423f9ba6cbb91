#pragma once

#include <string_view>

namespace wb {

/// Tags that code compares with what a ray or a contact hit.
struct Tags {
    /// The shield ship's shield collider.
    static constexpr std::string_view Shield = "shield";
};

}  // namespace wb
