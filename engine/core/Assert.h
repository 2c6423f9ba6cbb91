#pragma once

#include <concepts>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wb {

/// A programmer mistake (a broken precondition), as thrown by the handler that tests install.
class AssertionError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

/// What a failed Expect does with its message ("file:line: what"). It must not return: Expect aborts
/// if it does. The default one logs the message and aborts, so a development run stops at the mistake.
using AssertHandler = void (*)(const std::string& message);

/// Installs `handler` (nullptr: the default) and returns the one it replaces.
AssertHandler SetAssertHandler(AssertHandler handler);
/// The default handler: logs the message as an error and aborts.
[[noreturn]] void LogAndAbort(const std::string& message);
/// The handler tests install: throws AssertionError, so that a test can expect the mistake.
[[noreturn]] void ThrowAssertionError(const std::string& message);

/// Hands the message to the installed handler; never returns.
[[noreturn]] void FailExpectation(std::string_view what, std::source_location where);

/// The first tier of errors: a precondition the caller must keep. Content and run-time problems (a missing
/// resource, a broken file) are logged instead, with what would fix them.
inline void Expect(bool condition, std::string_view what,
                   std::source_location where = std::source_location::current()) {
    if (!condition) [[unlikely]] {
        FailExpectation(what, where);
    }
}

/// The same with a message that is built only when the condition fails (one that names a node, say).
template <std::invocable Message>
inline void Expect(bool condition, Message&& message,
                   std::source_location where = std::source_location::current()) {
    if (!condition) [[unlikely]] {
        FailExpectation(std::string_view(std::forward<Message>(message)()), where);
    }
}

}  // namespace wb
