/*
 * Forwards a behaviour's routine calls to the scheduler of the world its node lives in, passing
 * the behaviour as owner. The world is looked up at each call, and a template node, having none,
 * fails the check.
 */
#include "engine/scene/Behaviour.h"

#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace wb {
namespace {

RoutineScheduler& RoutinesOf(const Behaviour& behaviour) {
    World* world = behaviour.GetNode().GetWorld();
    Expect(world != nullptr, "a behaviour on a template runs no routines");
    return world->Routines();
}

}  // namespace

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return RoutinesOf(*this).Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    RoutinesOf(*this).Stop(handle);
}

void Behaviour::StopAllRoutines() {
    RoutinesOf(*this).StopAll(*this);
}

}  // namespace wb
