#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wb {

/// A multicast event. A raise calls the handlers subscribed when it begins, in subscription order;
/// handlers that subscribe or unsubscribe during a raise change only later raises.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    /// Returns the token that unsubscribes this handler.
    Token Subscribe(Handler handler) {
        const Token token = nextToken_++;
        handlers_.push_back(Entry{token, std::make_shared<Handler>(std::move(handler))});
        return token;
    }
    void Unsubscribe(Token token) {
        std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
    }
    void Raise(Args... args) const {
        const std::vector<Entry> snapshot = handlers_;
        for (const Entry& entry : snapshot) {
            if (*entry.handler) {
                (*entry.handler)(args...);
            }
        }
    }
    size_t Count() const { return handlers_.size(); }
    bool Empty() const { return handlers_.empty(); }

  private:
    struct Entry {
        Token token;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> handlers_;
    Token nextToken_ = 1;
};

}  // namespace wb
