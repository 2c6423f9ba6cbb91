#include "packages/paint/PaintedSurface.h"

#include <cstring>
#include <utility>

#include "engine/core/Profile.h"
#include "engine/render/RenderWorld.h"

namespace wb {

const std::shared_ptr<Texture2D>& PaintedSurface::Texture() {
    Sync();
    return texture_;
}

std::shared_ptr<Texture2D> PaintedSurface::TakeTexture() {
    source_ = nullptr;
    return std::move(texture_);
}

void PaintedSurface::GiveTexture(std::shared_ptr<Texture2D> texture) {
    texture_ = std::move(texture);
    source_ = nullptr;  // whatever it shows, the next Sync copies the paintable texture whole
}

void PaintedSurface::OnEnable() {
    if (hook_ == 0) {
        hook_ = RenderWorld::Get().AddBeforeRender([this] { Sync(); });
    }
}

void PaintedSurface::OnDisable() {
    if (hook_ != 0) {
        RenderWorld::Get().RemoveBeforeRender(hook_);
        hook_ = 0;
    }
}

void PaintedSurface::OnDestroy() {
    OnDisable();
}

void PaintedSurface::Sync() {
    [[maybe_unused]] const ProfileScope scope{"Paint.Upload"};
    PaintableTextureComponent* component = settings.paintable.Get();
    if (component == nullptr || !component->texture) {
        return;
    }
    PaintableTexture& source = *component->texture;
    const int width = source.Width();
    const int height = source.Height();
    if (!texture_ || texture_->Width() != width || texture_->Height() != height) {
        // Only a change of size needs a new engine texture (materials holding the old one must be told).
        texture_ = std::make_shared<Texture2D>(width, height, false);
        texture_->filterMode = FilterMode::Bilinear;
        texture_->wrapMode = WrapMode::Repeat;
        source_ = nullptr;
    }
    if (source_ != &source) {
        // A new paintable texture of the same size: copy it whole into the same engine texture.
        texture_->SetPixels32(source.Pixels());
        texture_->Apply();
        source.TakeDirtyRect();
        source_ = &source;
        seenVersion_ = source.Version();
        return;
    }
    if (source.Version() == seenVersion_) {
        return;
    }
    seenVersion_ = source.Version();
    TexelRect rect = source.TakeDirtyRect();
    if (rect.Empty()) {
        // Changed without a rectangle (written directly): copy everything.
        rect = TexelRect{0, 0, width, height};
    }
    const auto from = source.Pixels();
    auto to = texture_->MutablePixels();
    const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const size_t offset = (static_cast<size_t>(y) * width + rect.x) * 4;
        std::memcpy(to.data() + offset, from.data() + offset, rowBytes);
    }
    texture_->ApplyRegion(RectInt{rect.x, rect.y, rect.width, rect.height});
}

}  // namespace wb
