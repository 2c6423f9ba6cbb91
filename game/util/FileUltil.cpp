#include "game/util/FileUltil.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace wb {

void FileUltil::WriteFile(std::string_view pathfile, std::span<const uint8_t> datas, bool isReplace) {
    const std::string path(pathfile);
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::filesystem::create_directories(path.substr(0, slash));
    }
    // Only a file (or a link, never what it points at) is replaced: a folder under that name stays, even
    // an empty one, and the write below fails on it.
    const std::filesystem::file_status entry = std::filesystem::symlink_status(path);
    if (isReplace && (std::filesystem::is_regular_file(entry) || std::filesystem::is_symlink(entry))) {
        std::filesystem::remove(path);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(reinterpret_cast<const char*>(datas.data()), static_cast<std::streamsize>(datas.size()));
        out.flush();
    }
    if (!out) {
        throw std::filesystem::filesystem_error("WriteFile: cannot write the file", path,
                                                std::error_code(errno, std::generic_category()));
    }
}

}  // namespace wb
