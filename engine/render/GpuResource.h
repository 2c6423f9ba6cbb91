#pragma once

#include <array>
#include <cstdint>

namespace wb {

/// GPU object names that belong to a CPU-side resource (mesh, texture, render target). The renderer fills
/// them; when the owner goes away the names are queued and deleted at the start of the next draw, on the
/// thread that owns the GL context. Headless they stay zero.
class GpuResource {
  public:
    enum class Kind : uint8_t { None, Mesh, Texture, RenderTarget };

    GpuResource() = default;
    ~GpuResource();
    GpuResource(const GpuResource&) = delete;
    GpuResource& operator=(const GpuResource&) = delete;

    Kind kind = Kind::None;
    std::array<uint32_t, 4> names{};
    /// The device (GL context) the names belong to; names of an earlier device are forgotten, not used.
    uint32_t device = 0;
    /// Capacity the GPU buffers were created with (vertices, indices) or the texture size.
    std::array<int, 2> capacity{};
    bool Created() const { return kind != Kind::None; }
};

}  // namespace wb
