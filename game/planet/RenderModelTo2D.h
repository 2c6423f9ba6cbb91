#pragma once

#include <string>

#include "engine/render/RenderTexture.h"
#include "engine/scene/Behaviour.h"

namespace wb {

/// Saves what a render target holds (a camera's view of a planet model, say) as a PNG under the
/// persistent data folder: "<data>/RenderModel/<filename>.png". Bound to a control by the scene.
class RenderModelTo2D : public Cloneable<RenderModelTo2D, Behaviour> {
  public:
    struct Settings {
        RenderTexturePtr _renderTexture;
        /// File name without folder or extension; a "/" in it makes sub-folders below "RenderModel".
        std::string filename;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    /// The persistent data folder followed by "/RenderModel/{0}.png" (set when the behaviour wakes).
    std::string PathSave;

    RenderModelTo2D() = default;
    RenderModelTo2D(const RenderModelTo2D& other) : Cloneable(other), settings(other.settings) {}

    void Awake() override;
    /// Writes the render target's current pixels to PathSave with {0} = filename, replacing the file.
    /// Without a render target it logs an error and writes nothing.
    void StartRender();

  private:
    static std::string PathPattern();
};

}  // namespace wb
