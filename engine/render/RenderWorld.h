#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace wb {

class Camera;
class Light;
class MeshRenderer;
class LineRenderer;
class TrailRenderer;
class ParticleSystem;

/// The render components that are enabled right now. Components add themselves in OnEnable and
/// remove themselves in OnDisable; the renderer walks these lists (headless nobody does).
class RenderWorld {
  public:
    static RenderWorld& Get();

    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<LineRenderer*> lineRenderers;
    std::vector<TrailRenderer*> trailRenderers;
    std::vector<ParticleSystem*> particleSystems;

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) {
            list.push_back(item);
        }
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        std::erase(list, item);
    }

    /// Work that must reach the GPU in the frame it happened (re-meshed voxel chunks, painted texels):
    /// runs at the start of every render, after all systems flushed. Returns an id for RemoveBeforeRender.
    int AddBeforeRender(std::function<void()> callback);
    void RemoveBeforeRender(int id);
    void RunBeforeRender();

  private:
    struct Hook {
        int id;
        std::function<void()> callback;
    };
    std::vector<Hook> beforeRender_;
    int nextHook_ = 1;
};

}  // namespace wb
