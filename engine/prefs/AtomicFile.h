#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace wb {

/// Replaces `file` with `content` so that a crash at any moment leaves either the old or the new content:
/// writes a temporary file beside it, flushes it to the disk, renames it over `file` and flushes the folder.
/// Creates missing folders. Returns false and sets `error` when any step fails (the old file is untouched).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content, std::string& error);

/// The moments inside WriteFileAtomically at which a crash test stops the process.
enum class AtomicWriteStep {
    PartlyWritten,  ///< half of the content is in the temporary file
    Flushed,        ///< the temporary file is complete and on the disk, not yet renamed
    Renamed,        ///< the new content has replaced the file
};
/// Test seam: `probe` (nullptr: none) is called at each step of every atomic write of this process.
void SetAtomicWriteProbe(void (*probe)(AtomicWriteStep));

}  // namespace wb
