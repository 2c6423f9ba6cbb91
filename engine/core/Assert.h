#pragma once

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wb {

/// A programmer mistake (a broken precondition). Thrown so that tests can catch it and the frame loop
/// reports it instead of carrying on with corrupt state.
class AssertionError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

inline void Expect(bool condition, std::string_view what,
                   std::source_location where = std::source_location::current()) {
    if (!condition) {
        throw AssertionError(std::string(where.file_name()) + ":" + std::to_string(where.line()) + ": " +
                             std::string(what));
    }
}

}  // namespace wb
