#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace wb {

/// A list of listeners without arguments (a button's click). Invoke calls a snapshot taken when it
/// starts, so listeners added or removed meanwhile change only later invocations. Listeners are runtime
/// wiring: a copy (a widget instantiated from a template) starts with none.
class UiEvent {
  public:
    UiEvent() = default;
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) { return *this; }

    /// Returns an id for RemoveListener.
    int AddListener(std::function<void()> listener) {
        listeners_.emplace_back(++nextId_, std::move(listener));
        return nextId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }
    void Invoke() const {
        const auto snapshot = listeners_;
        for (const auto& [id, listener] : snapshot) {
            listener();
        }
    }

  private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextId_ = 0;
};

}  // namespace wb
