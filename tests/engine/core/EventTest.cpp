#include <gmock/gmock.h>

#include "engine/core/Event.h"

namespace wb {
namespace {

using ::testing::ElementsAre;

TEST(Event, RaiseUsesTheSubscribersOfItsStart) {
    Event<> event;
    std::vector<std::string> calls;
    Event<>::Token second = 0;
    event.Raise();  // no subscribers: nothing happens
    const Event<>::Token first = event.Subscribe([&] {
        calls.push_back("first");
        event.Unsubscribe(second);  // removed during the raise: still called this time
        event.Subscribe([&] { calls.push_back("late"); });  // added during the raise: not called now
    });
    second = event.Subscribe([&] { calls.push_back("second"); });
    event.Raise();
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    calls.clear();
    event.Unsubscribe(first);
    event.Raise();
    EXPECT_THAT(calls, ElementsAre("late"));
}

}  // namespace
}  // namespace wb
