/*
 * Formats failed preconditions and passes them to one handler shared by the whole process, held in
 * an atomic so threads can swap and read it.
 */
#include "engine/core/Assert.h"

#include <atomic>
#include <cstdlib>

#include "engine/core/Log.h"

namespace wb {
namespace {

std::atomic<AssertHandler> gHandler{&LogAndAbort};

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    return gHandler.exchange(handler != nullptr ? handler : &LogAndAbort);
}

void LogAndAbort(const std::string& message) {
    Log::Error(message);
    std::abort();
}

void ThrowAssertionError(const std::string& message) {
    throw AssertionError(message);
}

void FailExpectation(std::string_view what, std::source_location where) {
    const std::string message =
        std::string(where.file_name()) + ":" + std::to_string(where.line()) + ": " + std::string(what);
    // A handler may leave by throwing, as ThrowAssertionError does; then the abort is not reached.
    gHandler.load()(message);
    std::abort();  // a handler that returned: carrying on would run on a broken precondition
}

}  // namespace wb
