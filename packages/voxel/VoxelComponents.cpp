/*
 * Creates the voxel volume and its planet generator on first use and keeps a hull in step with the
 * volume. Each access through Volume() places the volume at the node's pose first, and the hull's
 * flush reads it that way too, so meshing sees the current transform.
 */
#include "packages/voxel/VoxelComponents.h"

#include "engine/core/Profile.h"
#include "packages/voxel/ParallelFor.h"

namespace wb {

int VoxelVolumeComponent::WorkerThreadsForGenerate() {
    return WorkerThreads(8);
}

// Settings are read only when an object is first made; changing them later does not rebuild it
// here.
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
    // OnDestroy and the destructor also come through here, so the flag turns repeated calls into
    // no-ops.
    if (attached_) {
        // With the engine already gone there is nothing to detach from, but the flag is still
        // cleared.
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

void MarchingCubesHullComponent::Flush() {
    [[maybe_unused]] const ProfileScope scope{"Voxel.Remesh"};
    hull_.SetMaterial(settings.material);
    if (VoxelVolumeComponent* v = settings.volume.Get()) {
        hull_.SetLod(settings.lod);
        hull_.Update(v->Volume(), settings.meshThreads);
    }
}

}  // namespace wb
