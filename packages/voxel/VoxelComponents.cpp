#include "packages/voxel/VoxelComponents.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Profile.h"
#include "packages/voxel/ParallelFor.h"

namespace wb {

int VoxelVolumeComponent::WorkerThreadsForGenerate() {
    return WorkerThreads(8);
}

void VoxelVolumeComponent::Ensure() {
    if (!volume_) {
        volume_ = std::make_unique<VoxelVolume>(settings.volume);
    }
    if (!generator_) {
        generator_ = std::make_unique<PlanetGenerator>(settings.generator);
    }
}

void VoxelVolumeComponent::Awake() {
    Ensure();
    if (settings.generateOnAwake) {
        Generate();
    }
}

VoxelVolume& VoxelVolumeComponent::Volume() {
    Ensure();
    volume_->SetTransform(pose_.LocalToWorld(GetNode()));
    return *volume_;
}

PlanetGenerator& VoxelVolumeComponent::Generator() {
    Ensure();
    return *generator_;
}

MarchingCubesHullComponent::~MarchingCubesHullComponent() {
    OnDisable();
}

void MarchingCubesHullComponent::OnEnable() {
    if (!attached_) {
        Engine::Get().AttachSystem(*this);
        attached_ = true;
    }
}

void MarchingCubesHullComponent::OnDisable() {
    if (attached_) {
        if (Engine* engine = Engine::Find()) {
            engine->DetachSystem(*this);
        }
        attached_ = false;
    }
}

void MarchingCubesHullComponent::OnDestroy() {
    OnDisable();
}

Mat4 MarchingCubesHullComponent::MeshToWorld() const {
    VoxelVolumeComponent* v = settings.volume.Get();
    return v != nullptr ? v->GetNode().LocalToWorld() : Mat4(1.0f);
}

void MarchingCubesHullComponent::ReturnFreedMemory() {
#if defined(__GLIBC__)
    // A planet made anew frees the old body's chunks and meshes, several megabytes, much of it on the
    // meshing threads' own heaps, which the allocator keeps for itself otherwise: over a 30-minute
    // autoplay the process then stood 20 MB higher (95 MB against 75 MB). Trimming costs under 2 ms, once
    // a regeneration, against the tens of milliseconds the regeneration itself takes.
    malloc_trim(0);
#endif
}

void MarchingCubesHullComponent::Flush() {
    [[maybe_unused]] const ProfileScope scope{"Voxel.Remesh"};
    hull_.SetMaterial(settings.material);
    if (VoxelVolumeComponent* v = settings.volume.Get()) {
        hull_.SetLod(settings.lod);
        hull_.Update(v->Volume(), settings.meshThreads);
        if (v->Volume().ClearStamp() != trimmedAfterClear_) {
            trimmedAfterClear_ = v->Volume().ClearStamp();
            ReturnFreedMemory();
        }
    }
}

}  // namespace wb
