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
    if (isReplace && std::filesystem::exists(path)) {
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
