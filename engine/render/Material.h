#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace wb {

class Texture2D;

enum class BlendMode : uint8_t { Opaque, Alpha, Additive };
enum class CullMode : uint8_t { Back, Front, Off };

/// The built-in shaders, by the names materials are made with.
namespace shaders {
inline constexpr std::string_view kStandard =
    "Standard";                                      // lit: _Color, _MainTex, _EmissionColor, _Glossiness
inline constexpr std::string_view kUnlit = "Unlit";  // _Color, _MainTex
inline constexpr std::string_view kParticlesAdditive = "Particles/Additive";  // _TintColor, _MainTex
inline constexpr std::string_view kParticlesAlpha = "Particles/Alpha";        // _TintColor, _MainTex
inline constexpr std::string_view kSkyNebula =
    "Skybox/Nebula";  // _Color, _TintColor, _Exposure, _Seed, _StarDensity
inline constexpr std::string_view kPlanetHull =
    "Planet/Hull";  // _Color, _EmissionColor, _Radius, _MoltenDepth
inline constexpr std::string_view kPlanetSkin =
    "Planet/Skin";  // _MainTex, _Color, _RimColor, _FillColor, _Cutoff, _SphereUV, _ShadowRadius
inline constexpr std::string_view kAtmosphere =
    "Planet/Atmosphere";  // _Color, _Power: an additive glow shell
}  // namespace shaders

/// A shader with named colour, float and texture properties ("_Color", "_TintColor", "_MainTex", ...).
/// Every property is a uniform of the same name in the shader; names the shader lacks are kept and
/// ignored when drawing.
class Material {
  public:
    explicit Material(std::string_view shader = shaders::kStandard);

    const std::string& ShaderName() const { return shader_; }
    /// Switching the shader keeps the properties and resets blend, culling and queue to the shader's.
    void SetShader(std::string_view shader);

    void SetColor(std::string_view name, Color value) { colors_[std::string(name)] = value; }
    /// The colour, or white when it was never set.
    Color GetColor(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    float GetFloat(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
        textures_[std::string(name)] = std::move(texture);
    }
    std::shared_ptr<Texture2D> GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    /// "_Color" in short.
    Color color() const { return GetColor("_Color"); }
    void SetMainColor(Color value) { SetColor("_Color", value); }
    void SetMainTexture(std::shared_ptr<Texture2D> texture) { SetTexture("_MainTex", std::move(texture)); }

    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool zWrite = true;
    /// Draw order: opaque 2000, transparent 3000; lower first.
    int renderQueue = 2000;

    const std::map<std::string, Color, std::less<>>& Colors() const { return colors_; }
    const std::map<std::string, float, std::less<>>& Floats() const { return floats_; }
    const std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& Textures() const {
        return textures_;
    }

  private:
    std::string shader_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace wb
