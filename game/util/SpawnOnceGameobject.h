#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Template.h"

namespace wb {

/// Instantiates its templates once per process run, on its first frame.
class SpawnOnceGameobject : public Cloneable<SpawnOnceGameobject, Behaviour> {
  public:
    struct Settings {
        std::vector<TemplatePtr> prefabs;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    /// Shared by every instance of the behaviour for the whole run.
    static inline bool isSpawned = false;

    void Start() override;
};

}  // namespace wb
