/*
 * Keeps a texture's RGBA bytes beside an unpainted copy and maps texels of a sphere or a flat ring
 * to model positions and back. The factories fill lookup tables of radii, sines and cosines; a
 * stroke goes from ReachRects (which block of texels a ball can touch) through RowSpans (which
 * columns of a row) and TexelPosition, writes the pixels, then reports them with MarkDirty. Two
 * records of change live side by side: dirty_ is emptied by TakeDirtyRect, while paintedRows_
 * lasts until the paint is cleared or the buffers are exchanged. In display-only state the
 * unpainted copy and the painted rows are given up, and MakePaintable brings them back.
 */
#include "packages/paint/PaintableTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/core/Assert.h"

namespace wb {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// Texel indices whose centres (i + 0.5) / n lie in [t0, t1], padded by one texel against rounding.
void TexelRange(float t0, float t1, int n, int& lo, int& hi) {
    // Solving (i + 0.5) / n >= t0 gives i >= t0 * n - 0.5. With n = 8 and the range 0.25 to 0.5,
    // the centres inside are texels 2 and 3, and the padded result is 0 to 5. The result may run
    // below 0 or past n - 1, so callers clamp it or pass it to WrapRange.
    lo = static_cast<int>(std::floor(t0 * static_cast<float>(n) - 0.5f)) - 1;
    hi = static_cast<int>(std::ceil(t1 * static_cast<float>(n) - 0.5f)) + 1;
}

// A (possibly wrapping) range of columns or rows as up to two plain ranges.
int WrapRange(int lo, int hi, int n, std::array<std::pair<int, int>, 2>& out) {
    // A range as long as the circle must end here: split in two, its pieces would overlap and list
    // some texels twice.
    if (hi - lo + 1 >= n) {
        out[0] = {0, n - 1};
        return 1;
    }
    // The second modulo turns the negative remainder of a negative lo into a valid index. For n =
    // 8, the range -2 to 1 gives a = 6 and b = 9, which splits into 6 to 7 and 0 to 1.
    const int a = ((lo % n) + n) % n;
    const int b = a + (hi - lo);
    if (b < n) {
        out[0] = {a, b};
        return 1;
    }
    out[0] = {a, n - 1};
    out[1] = {0, b - n};
    return 2;
}

}  // namespace

void TexelRect::Include(const TexelRect& other) {
    // An empty rectangle still has a corner, which would stretch the union if it took part in the
    // min and max below.
    if (other.Empty()) {
        return;
    }
    if (Empty()) {
        *this = other;
        return;
    }
    const int x0 = std::min(x, other.x);
    const int y0 = std::min(y, other.y);
    const int x1 = std::max(x + width, other.x + other.width);
    const int y1 = std::max(y + height, other.y + other.height);
    *this = {x0, y0, x1 - x0, y1 - y0};
}

PaintableTexture::PaintableTexture(int width, int height, TexelMapping mapping, std::vector<uint8_t> rgba)
    : width_(width), height_(height), mapping_(mapping), pixels_(std::move(rgba)) {
    Expect(width > 0 && height > 0, "PaintableTexture: the size must be positive");
    Expect(pixels_.size() == static_cast<size_t>(width) * height * 4,
           "PaintableTexture: the pixels must be width * height * 4 bytes");
    original_ = pixels_;
    // The pair (width, -1) means nothing is painted in the row: first exceeds last, and the first
    // min and max in MarkDirty replace both.
    paintedRows_.assign(static_cast<size_t>(height), {width, -1});
}

PaintableTexture PaintableTexture::UvSphere(int width, int height, float radius, std::vector<uint8_t> rgba) {
    PaintableTexture t(width, height, TexelMapping::UvSphere, std::move(rgba));
    t.radius_ = radius;
    t.BuildTables();
    return t;
}

PaintableTexture PaintableTexture::FlatRing(int width, int height, float innerRadius, float outerRadius,
                                            std::vector<uint8_t> rgba) {
    PaintableTexture t(width, height, TexelMapping::FlatRing, std::move(rgba));
    Expect(outerRadius > innerRadius && innerRadius >= 0.0f,
           "PaintableTexture: the ring needs inner < outer");
    t.radius_ = outerRadius;
    t.innerRadius_ = innerRadius;
    t.BuildTables();
    return t;
}

// Depends on the size, the mapping and the radii, so it must run after these are set and again
// whenever the size changes. On a sphere A and B are indexed by row and C and S by column; on a
// ring A goes by column and C and S by row, with B unused.
void PaintableTexture::BuildTables() {
    const auto w = static_cast<size_t>(width_);
    const auto h = static_cast<size_t>(height_);
    if (mapping_ == TexelMapping::UvSphere) {
        tableA_.resize(h);
        tableB_.resize(h);
        tableC_.resize(w);
        tableS_.resize(w);
        for (int y = 0; y < height_; ++y) {
            // Row 0 lies next to the pole at -y. With a height of 2, the row centres are at -45
            // and +45 degrees.
            const float lat = kPi * ((static_cast<float>(y) + 0.5f) / static_cast<float>(height_) - 0.5f);
            tableA_[y] = radius_ * std::cos(lat);
            tableB_[y] = radius_ * std::sin(lat);
        }
        for (int x = 0; x < width_; ++x) {
            const float lon = kTwoPi * (static_cast<float>(x) + 0.5f) / static_cast<float>(width_);
            tableC_[x] = std::cos(lon);
            tableS_[x] = std::sin(lon);
        }
        return;
    }
    tableA_.resize(w);
    tableB_.clear();
    tableC_.resize(h);
    tableS_.resize(h);
    for (int x = 0; x < width_; ++x) {
        // Sampled at the column's centre: radii 1 to 3 over 4 columns put column 0 at 1.25 and
        // column 3 at 2.75.
        tableA_[x] = innerRadius_ +
                     (radius_ - innerRadius_) * (static_cast<float>(x) + 0.5f) / static_cast<float>(width_);
    }
    for (int y = 0; y < height_; ++y) {
        const float phi = kTwoPi * (static_cast<float>(y) + 0.5f) / static_cast<float>(height_);
        tableC_[y] = std::cos(phi);
        tableS_[y] = std::sin(phi);
    }
}

// Exchanges the displayed pixels and hands back the old buffer. It leaves original_ and
// paintedRows_ as they were, so the caller has to bring those in line with the new size.
std::vector<uint8_t> PaintableTexture::Resize(int width, int height, std::vector<uint8_t> rgba) {
    Expect(width > 0 && height > 0, "PaintableTexture: the size must be positive");
    Expect(rgba.size() == static_cast<size_t>(width) * height * 4,
           "PaintableTexture: the pixels must be width * height * 4 bytes");
    const bool sameSize = width == width_ && height == height_;
    width_ = width;
    height_ = height;
    std::swap(pixels_, rgba);
    if (!sameSize) {
        BuildTables();
    }
    dirty_ = {0, 0, width_, height_};
    ++version_;
    return rgba;
}

PaintableTexture::Buffers PaintableTexture::MakeDisplayOnly(int width, int height,
                                                            std::vector<uint8_t> rgba) {
    Buffers given;
    // The old pixels come back from Resize and the old original follows below, so the caller can
    // reuse both allocations.
    given.pixels = Resize(width, height, std::move(rgba));
    paintable_ = false;
    // Given back, not just emptied: the point is the memory.
    std::swap(given.original, original_);
    std::vector<std::pair<int, int>>().swap(paintedRows_);
    return given;
}

void PaintableTexture::DropPaint() {
    if (paintable_) {
        // The original becomes the displayed image without a copy. The painted pixels come back in
        // the returned Buffers, which is dropped here, and that frees them.
        MakeDisplayOnly(width_, height_, std::move(original_));
    }
}

void PaintableTexture::MakePaintable(int width, int height, std::vector<uint8_t> rgba,
                                     std::vector<uint8_t> pixels) {
    Resize(width, height, std::move(rgba));
    paintable_ = true;
    // Resize has just put rgba into pixels_; it moves on to become the original, and pixels_ takes
    // over the spare buffer, whose contents don't matter.
    original_ = std::move(pixels_);
    // assign copies into the storage given when it is big enough: no allocation, no clearing first.
    pixels_ = std::move(pixels);
    pixels_.assign(original_.begin(), original_.end());
    paintedRows_.assign(static_cast<size_t>(height_), {width_, -1});
}

Vec3 PaintableTexture::TexelPosition(int x, int y) const {
    if (mapping_ == TexelMapping::UvSphere) {
        return {tableA_[y] * tableC_[x], tableB_[y], tableA_[y] * tableS_[x]};
    }
    return {tableA_[x] * tableC_[y], 0.0f, tableA_[x] * tableS_[y]};
}

// Returns how many entries of out are filled, 0 to 2; two occur when the area crosses the seam of
// the angle. The rectangles are padded bounds, so they can hold texels farther than r from p.
int PaintableTexture::ReachRects(Vec3 p, float r, std::array<TexelRect, 2>& out) const {
    if (r <= 0.0f) {
        return 0;
    }
    std::array<std::pair<int, int>, 2> wrapped;
    if (mapping_ == TexelMapping::UvSphere) {
        const float R = radius_;
        const float d = glm::length(p);
        // Near the centre p has no usable direction, and every point of the sphere is about R
        // away: the ball reaches either none of them or all.
        if (d < 1e-6f * std::max(1.0f, R)) {
            if (r < R) {
                return 0;
            }
            out[0] = {0, 0, width_, height_};
            return 1;
        }
        // Points of the sphere within r of p form a cap around p's direction of half-angle theta.
        const float cosTheta = (R * R + d * d - r * r) / (2.0f * R * d);
        // By the law of cosines, above 1 means r is less than the gap between d and R, with p
        // outside or deep inside. For R = 10, d = 12, r = 1 the value is 1.0125: no contact. At -1
        // or below, r is at least R + d and the whole sphere is covered.
        if (cosTheta > 1.0f) {
            return 0;
        }
        if (cosTheta <= -1.0f) {
            out[0] = {0, 0, width_, height_};
            return 1;
        }
        const float theta = std::acos(cosTheta);
        const float lat = std::asin(std::clamp(p.y / d, -1.0f, 1.0f));
        const float lat0 = lat - theta;
        const float lat1 = lat + theta;
        int y0;
        int y1;
        // The inverse of the latitude formula in BuildTables; change both together. Rows don't
        // wrap, so they are clamped afterwards.
        TexelRange(lat0 / kPi + 0.5f, lat1 / kPi + 0.5f, height_, y0, y1);
        y0 = std::max(y0, 0);
        y1 = std::min(y1, height_ - 1);
        // Has to come before the longitude step, whose formula holds only for a cap that contains
        // no pole.
        if (lat1 >= 0.5f * kPi || lat0 <= -0.5f * kPi) {
            out[0] = {0, y0, width_, y1 - y0 + 1};  // the cap holds a pole: every longitude
            return 1;
        }
        // The cap's widest longitude, which grows towards the poles: a cap of 10 degrees centred
        // at latitude 60 spans about 20.3 degrees to either side.
        const float dLon = std::asin(std::min(1.0f, std::sin(theta) / std::cos(lat)));
        const float lon = std::atan2(p.z, p.x);
        int x0;
        int x1;
        TexelRange((lon - dLon) / kTwoPi, (lon + dLon) / kTwoPi, width_, x0, x1);
        const int n = WrapRange(x0, x1, width_, wrapped);
        for (int i = 0; i < n; ++i) {
            out[i] = {wrapped[i].first, y0, wrapped[i].second - wrapped[i].first + 1, y1 - y0 + 1};
        }
        return n;
    }
    // Flat ring: within r of p means within r' = sqrt(r^2 - p.y^2) of p's foot in the plane.
    if (std::abs(p.y) > r) {
        return 0;
    }
    const float rIn = std::sqrt(r * r - p.y * p.y);
    const float dq = std::sqrt(p.x * p.x + p.z * p.z);
    const float rho0 = std::max(innerRadius_, dq - rIn);
    const float rho1 = std::min(radius_, dq + rIn);
    if (rho0 > rho1) {
        return 0;
    }
    int x0;
    int x1;
    RingColumns(rho0, rho1, x0, x1);
    // The disc covers the ring's axis, so every angle is reached. Past this test dq is greater
    // than rIn, which keeps the division below away from zero.
    if (dq <= rIn) {
        out[0] = {x0, 0, x1 - x0 + 1, height_};
        return 1;
    }
    // Half the angle between the two tangents from the axis to the disc: rIn = 3 at dq = 6 gives
    // 30 degrees.
    const float dPhi = std::asin(std::min(1.0f, rIn / dq));
    const float phi = std::atan2(p.z, p.x);
    int y0;
    int y1;
    TexelRange((phi - dPhi) / kTwoPi, (phi + dPhi) / kTwoPi, height_, y0, y1);
    const int n = WrapRange(y0, y1, height_, wrapped);
    for (int i = 0; i < n; ++i) {
        out[i] = {x0, wrapped[i].first, x1 - x0 + 1, wrapped[i].second - wrapped[i].first + 1};
    }
    return n;
}

void PaintableTexture::RingColumns(float rho0, float rho1, int& x0, int& x1) const {
    // Ring columns run from the inner radius (column 0) to the outer one.
    const float span = radius_ - innerRadius_;
    TexelRange((rho0 - innerRadius_) / span, (rho1 - innerRadius_) / span, width_, x0, x1);
    // Columns on a ring are radii and have no seam, so the padding is cut off at the edges rather
    // than wrapped.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_ - 1);
}

// Narrows a row of ReachRects to the columns within r of p, as 0 to 2 inclusive spans. They carry
// TexelRange's padding too, so a span's end texels may lie just outside the ball.
int PaintableTexture::RowSpans(int y, Vec3 p, float r, std::array<std::pair<int, int>, 2>& out) const {
    std::array<std::pair<int, int>, 2> wrapped;
    if (mapping_ == TexelMapping::UvSphere) {
        // Row y is a circle of latitude: (A cos lon, B, A sin lon). Within r of p where
        // rho cos(lon - lonP) >= K, rho being p's distance from the axis.
        const float A = tableA_[y];
        const float B = tableB_[y];
        const float rho = std::sqrt(p.x * p.x + p.z * p.z);
        // Expanding the squared distance from p to the row's circle leaves c * cos(lon - lonP) >=
        // K, with c = rho * A. For c = 2 and K = 1 the span is 60 degrees to either side of p's
        // longitude.
        const float K = (glm::dot(p, p) + A * A + B * B - r * r - 2.0f * B * p.y) / 2.0f;
        const float c = rho * A;
        if (K > c) {
            return 0;
        }
        // With c near zero, p is on the axis or the row has shrunk to a pole, so all its texels
        // are equally far from p and the longitude decides nothing.
        if (c < 1e-12f || K <= -c) {
            out[0] = {0, width_ - 1};
            return 1;
        }
        const float delta = std::acos(K / c);
        const float lon = std::atan2(p.z, p.x);
        int x0;
        int x1;
        TexelRange((lon - delta) / kTwoPi, (lon + delta) / kTwoPi, width_, x0, x1);
        const int n = WrapRange(x0, x1, width_, wrapped);
        std::copy(wrapped.begin(), wrapped.begin() + n, out.begin());
        return n;
    }
    // Ring row y is a ray from the centre at angle phi: within r of p where the radius is in
    // [b - sqrt(b^2 - |p|^2 + r^2), b + ...] with b the projection of p on the ray.
    const float b = p.x * tableC_[y] + p.z * tableS_[y];
    const float disc = b * b - glm::dot(p, p) + r * r;
    if (disc < 0.0f) {
        return 0;
    }
    const float root = std::sqrt(disc);
    const float rho0 = std::max(innerRadius_, b - root);
    const float rho1 = std::min(radius_, b + root);
    // This also drops rays pointing away from p. With p 5 from the centre and r = 1, the ray
    // towards p gives radii 4 to 6, but the opposite one gives -6 to -4, which ends below the
    // inner radius.
    if (rho0 > rho1) {
        return 0;
    }
    int x0;
    int x1;
    RingColumns(rho0, rho1, x0, x1);
    if (x0 > x1) {
        return 0;
    }
    out[0] = {x0, x1};
    return 1;
}

void PaintableTexture::Clear() {
    if (!paintable_) {
        return;
    }
    TexelRect restored;
    size_t bytes = 0;
    for (int y = 0; y < height_; ++y) {
        // Only the marked columns are copied back, so the cost follows the painted area and not
        // the texture's size.
        const auto [x0, x1] = paintedRows_[static_cast<size_t>(y)];
        if (x0 <= x1) {
            restored.Include({x0, y, x1 - x0 + 1, 1});
            bytes += static_cast<size_t>(x1 - x0 + 1) * 4;
        }
    }
    if (restored.Empty()) {
        return;
    }
    auto copyRows = [&](int yBegin, int yEnd) {
        for (int y = yBegin; y < yEnd; ++y) {
            auto& [x0, x1] = paintedRows_[static_cast<size_t>(y)];
            if (x0 <= x1) {
                const size_t offset = (static_cast<size_t>(y) * width_ + x0) * 4;
                std::memcpy(pixels_.data() + offset, original_.data() + offset,
                            static_cast<size_t>(x1 - x0 + 1) * 4);
            }
            x0 = width_;
            x1 = -1;
        }
    };
    // A skin painted all over is megabytes: split the copy over a few threads, joined here.
    constexpr size_t kBytesPerThread = 1u << 20;
    // One thread for each full MiB, between 1 and 4: 2.5 MiB gives 2.
    const int threads = static_cast<int>(std::clamp<size_t>(bytes / kBytesPerThread, 1, 4));
    if (threads == 1) {
        copyRows(0, height_);
    } else {
        std::vector<std::jthread> pool;
        // Rounded up so that no row is left over: 10 rows on 4 threads go 3, 3, 3, 1. The bands
        // share no rows, so the threads never write the same pixels or paintedRows_ entry. The
        // pool's destructor joins them before dirty_ is updated.
        const int rowsPer = (height_ + threads - 1) / threads;
        for (int t = 1; t < threads; ++t) {
            pool.emplace_back(copyRows, t * rowsPer, std::min(height_, (t + 1) * rowsPer));
        }
        copyRows(0, std::min(height_, rowsPer));
    }
    // Merged rather than assigned, since an earlier change may not have been taken yet.
    dirty_.Include(restored);
    ++version_;
}

// Swaps the unpainted image under existing paint. Paint that was never reported through MarkDirty
// is overwritten.
void PaintableTexture::ReplaceOriginal(std::vector<uint8_t> rgba) {
    Expect(paintable_, "PaintableTexture: a display-only texture has no original to replace");
    Expect(rgba.size() == original_.size(), "PaintableTexture: a new original must keep the size");
    // Only the columns painted since the last Clear can hold paint: the rest of each row is copied whole.
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        const size_t row = static_cast<size_t>(y) * rowBytes;
        const auto [x0, x1] = paintedRows_[static_cast<size_t>(y)];
        if (x0 > x1) {
            std::memcpy(pixels_.data() + row, rgba.data() + row, rowBytes);
            continue;
        }
        const size_t begin = row + static_cast<size_t>(x0) * 4;
        const size_t end = row + static_cast<size_t>(x1 + 1) * 4;
        std::memcpy(pixels_.data() + row, rgba.data() + row, begin - row);
        std::memcpy(pixels_.data() + end, rgba.data() + end, row + rowBytes - end);
        for (size_t i = begin; i < end; i += 4) {
            // A texel still equal to the old original counts as unpainted and takes the new one.
            // The comparison needs the old image, so original_ is replaced only after the loop.
            // paintedRows_ stays, because the paint that was kept must still be clearable.
            if (std::memcmp(&pixels_[i], &original_[i], 4) == 0) {
                std::memcpy(&pixels_[i], &rgba[i], 4);
            }
        }
    }
    original_ = std::move(rgba);
    dirty_ = {0, 0, width_, height_};
    ++version_;
}

void PaintableTexture::MarkDirty(const TexelRect& rect) {
    if (rect.Empty()) {
        return;
    }
    dirty_.Include(rect);
    ++version_;
    if (!paintable_) {
        return;  // nothing to restore: no painted rows to keep
    }
    for (int y = std::max(0, rect.y); y < std::min(height_, rect.y + rect.height); ++y) {
        auto& [x0, x1] = paintedRows_[static_cast<size_t>(y)];
        // One interval per row, so it also spans gaps: marking columns 2 to 3 and then 8 to 9
        // leaves 2 to 9. That is harmless to Clear, which copies original bytes over unpainted
        // ones.
        x0 = std::min(x0, std::max(0, rect.x));
        x1 = std::max(x1, std::min(width_ - 1, rect.x + rect.width - 1));
    }
}

// Hands over the pending area and resets it, so it suits a single consumer: a second call without
// new changes gets an empty rectangle. paintedRows_ isn't touched, and Clear still works
// afterwards.
TexelRect PaintableTexture::TakeDirtyRect() {
    const TexelRect r = dirty_;
    dirty_ = {};
    return r;
}

}  // namespace wb
