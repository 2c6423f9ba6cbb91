#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Singleton.h"

namespace wb {

class Camera;
class Light;
class MeshRenderer;
class LineRenderer;
class TrailRenderer;
class ParticleSystem;
class Platform;

/// The render components that are enabled right now, and the screen they draw to. Components add
/// themselves in OnEnable and remove themselves in OnDisable; the renderer walks these lists (headless
/// nobody does). The engine makes one when it starts: RenderWorld::Get() is it, Find() is nullptr without
/// an engine.
class RenderWorld : public Singleton<RenderWorld> {
  public:
    explicit RenderWorld(const Platform& platform);

    /// The window's size in pixels (headless: the size the platform pretends to have).
    Vec2 ScreenSize() const;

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

    /// What draws over the 3D scene (the UI), with the window's framebuffer bound and its size in pixels.
    /// Returns an id for RemoveOverlay.
    int AddOverlay(std::function<void(int width, int height)> draw);
    void RemoveOverlay(int id);
    void DrawOverlays(int width, int height);

  private:
    template <class Callback>
    struct Hook {
        int id;
        Callback callback;
    };
    const Platform& platform_;
    std::vector<Hook<std::function<void()>>> beforeRender_;
    std::vector<Hook<std::function<void(int, int)>>> overlays_;
    int nextHook_ = 1;
};

}  // namespace wb
