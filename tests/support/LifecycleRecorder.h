/*
 * Turns hook calls into strings in one vector, so a test can compare the order of calls across
 * several recorders.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb::test {

/// Records every lifecycle call as "<label>.<Hook>" into a log shared by all its copies.
class LifecycleRecorder : public Cloneable<LifecycleRecorder, Behaviour> {
  public:
    LifecycleRecorder() = default;
    // `sharedLog` must not be null, since Record dereferences it unchecked.
    LifecycleRecorder(std::shared_ptr<std::vector<std::string>> sharedLog, std::string name)
        : log(std::move(sharedLog)), label(std::move(name)) {}

    // A default-constructed recorder starts its own log; assign another recorder's pointer to
    // merge their entries.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::string label = "r";

    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

  private:
    // The label is read at each call, so renaming affects only later entries; the default gives
    // "r.Awake".
    void Record(const char* hook) { log->push_back(label + "." + hook); }
};

}  // namespace wb::test
