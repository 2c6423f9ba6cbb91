/*
 * Sets a material's render state from its shader name and looks up named properties. Colours,
 * floats and textures live in separate maps, so one name can exist in several.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture2D.h"

namespace wb {

Material::Material(std::string_view shader) {
    SetShader(shader);
}

// Overwrites blend, cull, zWrite and renderQueue, so custom values must be set after this call.
// Stored properties are kept.
void Material::SetShader(std::string_view shader) {
    shader_ = std::string(shader);
    if (shader == shaders::kParticlesAdditive) {
        blend = BlendMode::Additive;
        cull = CullMode::Off;
        zWrite = false;
        renderQueue = 3000;
    } else if (shader == shaders::kParticlesAlpha) {
        blend = BlendMode::Alpha;
        cull = CullMode::Off;
        zWrite = false;
        renderQueue = 3000;
    } else if (shader == shaders::kAtmosphere) {
        // The shell's far side, added over the planet's limb.
        blend = BlendMode::Additive;
        cull = CullMode::Front;
        zWrite = false;
        renderQueue = 3000;
    } else if (shader == shaders::kSkyNebula) {
        blend = BlendMode::Opaque;
        cull = CullMode::Off;
        zWrite = false;
        renderQueue = 1000;
    } else {
        // Any name not matched above, misspelt ones included, gets opaque state.
        blend = BlendMode::Opaque;
        cull = CullMode::Back;
        zWrite = true;
        renderQueue = 2000;
    }
}

// A missing colour reads as white, a missing float as 0 and a missing texture as null; HasProperty
// tells such a fallback from a stored value.
Color Material::GetColor(std::string_view name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color(1.0f) : it->second;
}

float Material::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(std::string_view name) const {
    return colors_.contains(name) || floats_.contains(name) || textures_.contains(name);
}

}  // namespace wb
