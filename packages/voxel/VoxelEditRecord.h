#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/core/Math.h"

namespace wb {

/// One sphere edit as the hull's material sees it: where, how big, and when.
struct VoxelEdit {
    Vec3 centre{0.0f};    ///< in the volume's frame
    float radius = 0.0f;  ///< in the volume's units
    double time = 0.0;    ///< the volume's edit clock when the edit was made
};

/// The latest sphere edits of a volume, newest first, at most kCapacity of them: a fresh crater glows and
/// cools, so only the last few matter. An edit next to the newest one (a held beam, a crater that digs on)
/// joins it while the ball around both stays within half as big again as the edit, so a burst of small
/// edits at one spot does not push every other crater out of the record.
class VoxelEditRecord {
  public:
    static constexpr size_t kCapacity = 16;
    static constexpr float kJoinGrowth = 1.5f;

    void Push(const VoxelEdit& edit) {
        ++pushed_;
        if (size_ > 0) {
            VoxelEdit& newest = entries_[head_];
            const float apart = glm::length(edit.centre - newest.centre);
            // The smallest ball around both.
            if (apart + newest.radius <= edit.radius) {
                newest = edit;
                return;
            }
            if (apart + edit.radius <= newest.radius) {
                newest.time = edit.time;
                return;
            }
            const float joined = 0.5f * (apart + newest.radius + edit.radius);
            if (joined <= kJoinGrowth * edit.radius) {
                newest.centre += (edit.centre - newest.centre) * ((joined - newest.radius) / apart);
                newest.radius = joined;
                newest.time = edit.time;
                return;
            }
        }
        head_ = (head_ + kCapacity - 1) % kCapacity;
        entries_[head_] = edit;
        size_ = size_ < kCapacity ? size_ + 1 : kCapacity;
    }
    void Clear() {
        size_ = 0;
        ++pushed_;  // a cleared record has changed too
    }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    /// Edit i, 0 the newest (i < Size()).
    const VoxelEdit& operator[](size_t i) const { return entries_[(head_ + i) % kCapacity]; }
    /// Grows with every push and clear: tells a reader whether to look again.
    size_t Version() const { return pushed_; }

  private:
    std::array<VoxelEdit, kCapacity> entries_{};
    size_t head_ = 0;
    size_t size_ = 0;
    size_t pushed_ = 0;
};

}  // namespace wb
