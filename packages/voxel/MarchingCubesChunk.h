#pragma once

// The steps of meshing one chunk that the hull's update runs apart: shared by the hull's source files
// only; not part of the package's interface.

#include <cstdint>

#include "packages/voxel/MarchingCubesHull.h"

namespace wb::hullmesh {

/// Sizes the thread's buffers for a chunk (a no-op once they are).
void PrepareScratch(HullMeshScratch& scratch);
/// Copies chunk c and the samples around it (-1 .. kChunkSize + 1 a side) into `s`; beyond the volume
/// reads as empty.
void Gather(const VoxelVolume& volume, glm::ivec3 c, uint8_t* s);
/// One bit per sample along x (0 .. kChunkSize) of every gathered row (y, z) in 0 .. kChunkSize: solid.
void SolidRows(const uint8_t* s, uint32_t* mask);
/// The coarsest level up to lod.maxLevel within the tolerance, from a chunk's gathered samples and rows.
int LevelFromSamples(const uint8_t* s, const uint32_t* rows, const HullLodSettings& lod);
/// Meshes the surface of chunk c at `level` from its gathered samples and their solid rows (both in
/// `scratch`) into `out`, without skirts. A surface that comes out exactly as the one `out` holds (a
/// carve that reached only voxels no vertex reads) leaves `out` as it was, skirts and all: returns
/// false then.
bool MeshSurface(const VoxelVolume& volume, glm::ivec3 c, int level, HullMeshScratch& scratch,
                 HullChunkMesh& out);
/// Replaces the skirts of a meshed chunk by those of `skirtFaces`, keeping its surface. Returns true
/// when the mesh changed.
bool SetSkirts(const VoxelVolume& volume, HullMeshScratch& scratch, HullChunkMesh& out, uint8_t skirtFaces);
/// Empties a chunk's mesh (its version is the caller's to move).
void ClearMesh(HullChunkMesh& mesh);

}  // namespace wb::hullmesh
