/*
 * Saves a render target as a PNG in three steps: copy the pixels to a texture, encode them, write
 * the bytes. PathSave keeps the pattern with its placeholder, and each save fills in a copy.
 */
#include "game/planet/RenderModelTo2D.h"

#include "engine/core/Log.h"
#include "engine/prefs/DataFolder.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "game/util/FileUltil.h"
#include "game/util/UltilsFuntion.h"

namespace wb {

std::string RenderModelTo2D::PathPattern() {
    return PersistentDataFolder().string() + "/RenderModel/{0}.png";
}

void RenderModelTo2D::Awake() {
    PathSave = PathPattern();
}

void RenderModelTo2D::StartRender() {
    PathSave = PathPattern();
    if (!settings._renderTexture) {
        Log::Error("RenderModelTo2D on \"" + GetNode().name +
                   "\": no render target to save; set _renderTexture before StartRender");
        return;
    }
    const std::shared_ptr<Texture2D> texture = UltilsFuntion::ToTexture2D(*settings._renderTexture);
    const std::vector<uint8_t> png = EncodeToPNG(*texture);
    std::string path = PathSave;
    // Swaps the three characters of "{0}" for the file name: "mars" gives
    // ".../RenderModel/mars.png".
    path.replace(path.find("{0}"), 3, settings.filename);
    FileUltil::WriteFile(path, png, true);
}

}  // namespace wb
