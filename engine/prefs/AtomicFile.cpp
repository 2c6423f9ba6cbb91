/*
 * Swaps a file's content through a temporary sibling, so the target's name only ever refers to a
 * complete file. Data goes out in two halves, is synced, closed and then renamed, with an optional
 * probe called between stages. Failures up to and including the rename put the errno text in the
 * caller's string and unlink the temporary.
 */
#include "engine/prefs/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace wb {
namespace {

// Reads errno, so call it before any cleanup such as close or unlink can overwrite it.
std::string SystemError(const char* step, const std::filesystem::path& path) {
    return std::string(step) + " " + path.string() + ": " + std::strerror(errno);
}

// write may accept fewer bytes than offered, so the view shrinks until empty: if 4 of 10 are
// taken, the next pass offers 6. Empty content succeeds without a call.
bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

void (*gProbe)(AtomicWriteStep) = nullptr;

void Probe(AtomicWriteStep step) {
    if (gProbe != nullptr) {
        gProbe(step);
    }
}

}  // namespace

void SetAtomicWriteProbe(void (*probe)(AtomicWriteStep)) {
    gProbe = probe;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content, std::string& error) {
    // A bare name such as "prefs.json" has an empty parent path, which could be neither created
    // nor opened.
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    // A temporary of its own for every write: two writers of one file (two processes baking the same
    // cache file, say) must not truncate or rename each other's half-written data.
    static std::atomic<unsigned> writes{0};
    std::filesystem::path temporary = file;
    temporary += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(writes++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = SystemError("cannot create", temporary);
        return false;
    }
    // Five bytes split into 2 and 3.
    const size_t half = content.size() / 2;
    bool written = WriteAll(fd, content.substr(0, half));
    if (written) {
        Probe(AtomicWriteStep::PartlyWritten);
        written = WriteAll(fd, content.substr(half));
    }
    // A failed write skips fsync, keeping errno from the write. Syncing must precede the rename,
    // or a crash could leave the new name on missing data.
    if (!written || ::fsync(fd) != 0) {
        error = SystemError("cannot write", temporary);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        error = SystemError("cannot close", temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    Probe(AtomicWriteStep::Flushed);
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        error = SystemError("cannot rename over", file);
        ::unlink(temporary.c_str());
        return false;
    }
    Probe(AtomicWriteStep::Renamed);
    // The rename itself reaches the disk only with the folder's entry.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace wb
