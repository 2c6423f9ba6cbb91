#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "packages/voxel/VoxelEditRecord.h"

namespace wb {

class DebugDraw;

/// How ModifySphere combines its value with the voxels it reaches.
enum class VoxelModifyMode : int {
    Set = 0,          ///< every voxel reached takes the value
    Additive = 1,     ///< raised by the value, clamped at 255
    Subtractive = 2,  ///< lowered by the value, clamped at 0
};

inline constexpr uint8_t kVoxelSolid = 255;
inline constexpr uint8_t kVoxelEmpty = 0;
/// The surface lies between 127 and 128: a voxel of 128 or more is solid. Samples are integers, so an
/// edge crossing never falls exactly on a sample.
inline constexpr float kVoxelIso = 127.5f;
inline constexpr uint8_t kVoxelSolidFrom = 128;

struct VoxelVolumeSettings {
    float sizeWorld = 20.0f;  ///< edge of the cube in the volume's own units, centred on its origin
    int depth = 8;            ///< finest tree depth: 2^depth voxels a side (subdivision factor 2)
};

/// Nearest hit of a query, in world space.
struct VoxelHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};  ///< outward (toward empty space), unit length
    float distance = 0.0f;
};

/// Integer box of voxels, both ends inclusive.
struct VoxelBox {
    glm::ivec3 min{0};
    glm::ivec3 max{-1};
    bool Empty() const { return max.x < min.x || max.y < min.y || max.z < min.z; }
};

/// A cube of 8-bit values (solid 255, empty 0, the surface at the middle), stored in chunks of
/// kChunkSize³ voxels; a chunk whose values are all equal is kept as that one value.
///
/// Voxel (i, j, k) sits at the centre of its cell: volume position (-size/2 + (i + 0.5) * cellSize, ...).
/// The volume has its own frame (centred cube); SetTransform places it in the world, and every public
/// query and modification takes world-space arguments. Reads are safe from several threads at once;
/// writes are main-thread only.
class VoxelVolume {
  public:
    static constexpr int kChunkBits = 4;
    static constexpr int kChunkSize = 1 << kChunkBits;
    static constexpr int kChunkVoxels = kChunkSize * kChunkSize * kChunkSize;

    explicit VoxelVolume(VoxelVolumeSettings settings = {});

    // --- Placement and dimensions --------------------------------------------------------------
    /// Volume frame → world (a rigid transform with uniform scale).
    void SetTransform(const Mat4& volumeToWorld);
    const Mat4& VolumeToWorld() const { return toWorld_; }
    const Mat4& WorldToVolume() const { return toVolume_; }
    const VoxelVolumeSettings& Settings() const { return settings_; }
    int Depth() const { return settings_.depth; }
    int VoxelsPerAxis() const { return voxels_; }
    int ChunksPerAxis() const { return chunks_; }
    int ChunkCount() const { return chunks_ * chunks_ * chunks_; }
    float CellSize() const { return cell_; }
    /// Volume-frame position of voxel (i, j, k)'s centre; fractional indices interpolate.
    Vec3 VoxelCentre(Vec3 index) const { return (index + 0.5f) * cell_ - 0.5f * settings_.sizeWorld; }
    /// Continuous voxel index of a volume-frame position (inverse of VoxelCentre).
    Vec3 VoxelIndexOf(Vec3 volumePoint) const {
        return (volumePoint + 0.5f * settings_.sizeWorld) / cell_ - 0.5f;
    }

    // --- Raw data ------------------------------------------------------------------------------
    /// The voxel at an integer index; 0 (empty) outside the volume.
    uint8_t Voxel(int x, int y, int z) const;
    int ChunkIndex(int cx, int cy, int cz) const { return (cz * chunks_ + cy) * chunks_ + cx; }
    glm::ivec3 ChunkCoord(int chunkIndex) const {
        return {chunkIndex % chunks_, (chunkIndex / chunks_) % chunks_, chunkIndex / (chunks_ * chunks_)};
    }
    /// Dense values of a chunk (x fastest), or empty when the chunk is uniform.
    std::span<const uint8_t> ChunkData(int chunkIndex) const;
    /// The chunk's one value when uniform.
    std::optional<uint8_t> ChunkUniformValue(int chunkIndex) const;
    uint8_t ChunkMin(int chunkIndex) const { return chunks_v_[chunkIndex].min; }
    uint8_t ChunkMax(int chunkIndex) const { return chunks_v_[chunkIndex].max; }
    /// One bit per 4x4x4 sub-block of chunk c (bit z * 16 + y * 4 + x) that holds a solid voxel.
    uint64_t ChunkSolidSubBlocks(int chunkIndex) const { return chunks_v_[chunkIndex].solidBits; }
    /// True when the cells between chunk c's first sample and the next chunk's first sample (the cells a
    /// chunk's mesh covers) can hold surface: their samples are not all on one side.
    bool BlockMayHoldSurface(int chunkIndex) const {
        return blockMin_[chunkIndex] < kVoxelSolidFrom && blockMax_[chunkIndex] >= kVoxelSolidFrom;
    }
    /// Bytes the volume holds: chunk table, dense chunks and bookkeeping.
    size_t MemoryBytes() const;
    size_t DenseChunkCount() const;

    // --- Writing ---------------------------------------------------------------------------------
    /// Empties every voxel (all chunks uniform 0) and forgets the edit record.
    void ResetData() {
        edits_.Clear();
        Fill(kVoxelEmpty);
    }
    /// Sets every voxel to one value.
    void Fill(uint8_t value);
    /// Fills chunks from a function of their coordinate. `fill` writes kChunkVoxels values (x fastest)
    /// into `out`, or returns a value to make the chunk uniform without writing. It runs on up to
    /// `threads` worker threads (joined before this returns) and must be thread-safe.
    using ChunkFill = std::function<std::optional<uint8_t>(glm::ivec3 chunk, std::span<uint8_t> out)>;
    void FillChunks(const ChunkFill& fill, int threads = 1);

    /// Writes a sphere of `radiusWorld` around `centreWorld` with a soft rim: voxels well inside take the
    /// value in full (Set) or are moved by all of it (Additive, Subtractive); across a rim one cell of tree
    /// depth `depth` wide (cells size / 2^depth; at least two voxels) the effect fades to nothing, so the
    /// surface the hull finds is a smooth ball at any depth. In the rim a Set never undoes what is already
    /// carved (or filled) further than the rim would carve (fill), so repeating a Set changes nothing. Depth
    /// is clamped to [0, Depth()]; the sphere is symmetric, so `rotation` changes nothing. Only data layer 0
    /// exists. Voxels inside a restriction keep their values. Returns true when any voxel changed; the
    /// edit is then added to Edits().
    bool ModifySphere(Vec3 centreWorld, Quat rotation, float radiusWorld, int depth, uint8_t value,
                      VoxelModifyMode mode, int layer = 0);

    /// Voxels whose centre lies in this world-space box (taken in the volume frame at the time of the
    /// call) refuse every modification until ClearRestrictions.
    void AddRestriction(Vec3 minWorld, Vec3 maxWorld);
    /// The latest sphere edits that changed the volume, newest first.
    const VoxelEditRecord& Edits() const { return edits_; }
    /// The time stamped on the edits that follow (the owner's clock; 0 until set).
    void SetEditClock(double seconds) { editClock_ = seconds; }
    void ClearRestrictions() { restrictions_.clear(); }
    size_t RestrictionCount() const { return restrictions_.size(); }

    /// Asks every hull built from this volume to drop its meshes; chunks changed afterwards are meshed
    /// again by the hull's next update.
    void ClearHullMeshes() { clearStamp_ = ++stamp_; }

    // --- Change tracking for meshers ----------------------------------------------------------------
    /// Stamp of the last change that affects chunk c's mesh (its own cells or the samples it reads beyond
    /// its border). Stamps grow with every change; 0 means never changed.
    uint64_t MeshStamp(int chunkIndex) const { return meshStamp_[chunkIndex]; }
    /// Stamp of the last ClearHullMeshes.
    uint64_t ClearStamp() const { return clearStamp_; }
    uint64_t CurrentStamp() const { return stamp_; }
    /// Unique to this volume among all made while the program runs: tells volumes apart where an address
    /// cannot (a new volume may take the place of a freed one).
    uint64_t Serial() const { return serial_; }

    // --- Queries (world space, live data) -----------------------------------------------------------
    /// Trilinear value at a world point (0 outside the volume).
    float ValueAt(Vec3 worldPoint) const;
    /// Outward unit normal from the value gradient at a world point (+y where the field is flat).
    Vec3 NormalAt(Vec3 worldPoint) const;
    /// First point along the ray where the value reaches the surface, within `maxDistance`. A ray that
    /// starts inside solid hits at distance 0. Uniform regions are stepped over chunk by chunk. With a
    /// debug-draw sink installed, draws the cells it visits and the hit with its normal.
    std::optional<VoxelHit> Raycast(Vec3 originWorld, Vec3 directionWorld, float maxDistance) const;
    /// First contact of a sphere moving from `originWorld` along the direction, within `maxDistance`
    /// (distance travelled by the centre). A sphere already touching solid hits at distance 0 with the
    /// nearest solid point (the centre itself when that is inside). The sweep is exact to a small fraction
    /// of a cell: the centre advances by the sphere's clearance from the cells holding surface, so no
    /// feature, however thin, slips past. With a debug-draw sink installed, draws the centre's path.
    std::optional<VoxelHit> SphereCast(Vec3 originWorld, float radiusWorld, Vec3 directionWorld,
                                       float maxDistance) const;

  private:
    // Per-call state of a sphere edit, a ray walk and a sphere sweep, each defined in its own source file.
    struct SphereEdit;
    struct RayWalk;
    struct SphereSweep;

    struct Chunk {
        std::unique_ptr<uint8_t[]> data;  // null when uniform
        uint8_t min = 0;
        uint8_t max = 0;
        uint64_t solidBits = 0;            // 4x4x4 sub-blocks holding a solid voxel
        uint64_t emptyBits = 0;            // 4x4x4 sub-blocks holding an empty voxel
        std::array<uint8_t, 3> faceMin{};  // over the x = 0, y = 0 and z = 0 faces
        std::array<uint8_t, 3> faceMax{};
    };
    struct Restriction {
        Vec3 minIndex;  // continuous voxel index box
        Vec3 maxIndex;
    };

    uint8_t* Densify(Chunk& chunk);
    void Compact(Chunk& chunk);
    /// Compact for a chunk whose values changed: also refreshes its ray walk's face bits.
    void CompactChanged(int chunkIndex);
    /// The block bounds and region bits of the chunks in the box, on up to `threads` threads (a whole
    /// volume's worth of chunks is worth it).
    void RecomputeBlocks(glm::ivec3 minChunk, glm::ivec3 maxChunk, int threads = 1);
    void MarkChanged(int chunkIndex, VoxelBox localChanged);
    void MarkAll(int threads = 1);
    float SampleTrilinear(Vec3 index) const;
    /// One bit per sample x = 16 * chunkX .. 16 * chunkX + 16 of the row at (y, z): set when solid.
    uint32_t SolidRow(int chunkX, int y, int z) const;
    /// The eight samples around cell (i, j, k), x fastest.
    void CellCorners(glm::ivec3 cell, std::array<float, 8>& corners) const;
    /// Raycast, drawing the cells it visits and the hit into `draw` when it is set. The walk's levels are
    /// inlined into it: as calls they cost the walk about a third more instructions.
    [[gnu::flatten]] std::optional<VoxelHit> CastRay(Vec3 originWorld, Vec3 directionWorld, float maxDistance,
                                                     DebugDraw* draw) const;
    /// SphereCast for a radius above 0 and a unit (or zero) direction, without drawing.
    std::optional<VoxelHit> Sweep(Vec3 originWorld, float radiusWorld, Vec3 dirWorld,
                                  float maxDistance) const;
    /// Draws the volume-frame box [lo, hi] in the world, as a box while the frame is not rotated.
    void DrawVolumeBox(DebugDraw& draw, Vec3 lo, Vec3 hi, Color color) const;
    /// The S³ samples (S <= kChunkSize) from voxel `lo`, x fastest, 0 outside the volume.
    template <int S>
    void GatherSamples(glm::ivec3 lo, uint8_t* out) const;
    /// solidRegionBits_ of chunk (x, y, z) from its solid sub-blocks and the faces of its neighbours above.
    uint64_t SolidRegionBits(int x, int y, int z) const;
    /// NormalAt for a point in voxel-index space.
    Vec3 NormalAtIndex(Vec3 index) const;

    VoxelVolumeSettings settings_;
    int voxels_ = 0;
    int chunks_ = 0;
    float cell_ = 0.0f;
    float scale_ = 1.0f;  // world units per volume unit
    Mat4 toWorld_{1.0f};
    Mat4 toVolume_{1.0f};
    std::vector<Chunk> chunks_v_;
    std::vector<uint8_t>
        blockMin_;  // over the samples the cells of block c touch (chunk c and +1 neighbours)
    std::vector<uint8_t> blockMax_;
    std::vector<uint64_t> regionBits_;   // per chunk: 4x4x4 sub-regions whose cells can touch solid
    std::vector<uint64_t> surfaceBits_;  // ... whose cells can touch both solid and empty (hold surface)
    // For ray walks, per chunk: the 4x4x4 sub-blocks whose x = 0, y = 0 and z = 0 layers hold solid, and
    // the sub-regions whose cells touch solid (as regionBits_, but from those layers rather than whole
    // neighbours, so far fewer regions are walked cell by cell for nothing).
    std::vector<std::array<uint64_t, 3>> faceSolidBits_;
    std::vector<uint64_t> solidRegionBits_;
    std::vector<uint64_t> meshStamp_;
    std::vector<Restriction> restrictions_;
    VoxelEditRecord edits_;
    double editClock_ = 0.0;
    uint64_t stamp_ = 0;
    uint64_t clearStamp_ = 0;
    uint64_t serial_ = 0;
};

}  // namespace wb
