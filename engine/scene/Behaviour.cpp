#include "engine/scene/Behaviour.h"

#include "engine/Engine.h"

namespace wb {

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return Engine::Get().routines.Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    Engine::Get().routines.Stop(handle);
}

void Behaviour::StopAllRoutines() {
    Engine::Get().routines.StopAll(*this);
}

}  // namespace wb
