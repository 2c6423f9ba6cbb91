#include "engine/scene/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"

namespace wb {
namespace {

std::filesystem::path DefaultAssetsFolder() {
    if (const char* env = std::getenv("WORLDBREAKER_ASSETS"); env != nullptr && *env != '\0') {
        return env;
    }
    return WB_DEFAULT_ASSETS_DIR;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

ResourceRegistry::ResourceRegistry() : assetsFolder_(DefaultAssetsFolder()) {}

void ResourceRegistry::RegisterTemplate(std::string path, std::function<void(Template&)> build) {
    templates_[std::move(path)] = TemplateEntry{nullptr, std::move(build)};
}

void ResourceRegistry::RegisterTemplate(std::string path, TemplatePtr tmpl) {
    templates_[std::move(path)] = TemplateEntry{std::move(tmpl), nullptr};
}

void ResourceRegistry::RegisterText(std::string path, std::string text) {
    texts_[std::move(path)] = std::move(text);
}

TemplatePtr ResourceRegistry::LoadTemplate(std::string_view path) {
    auto it = templates_.find(path);
    if (it == templates_.end()) {
        return nullptr;
    }
    TemplateEntry& entry = it->second;
    if (!entry.tmpl && entry.build) {
        // The template's root is named after the last part of its path, as an authored one would be.
        const size_t slash = path.rfind('/');
        auto tmpl = std::make_shared<Template>(
            std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
        entry.build(*tmpl);
        entry.tmpl = std::move(tmpl);
    }
    return entry.tmpl;
}

bool ResourceRegistry::HasTemplate(std::string_view path) const {
    return templates_.find(path) != templates_.end();
}

std::optional<std::string> ResourceRegistry::LoadText(std::string_view path) const {
    if (auto it = texts_.find(path); it != texts_.end()) {
        return it->second;
    }
    // Only plain relative resource paths reach the file system: no absolute paths, no "..".
    const std::filesystem::path relative{std::string(path)};
    if (path.empty() || relative.is_absolute()) {
        return std::nullopt;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    for (const char* extension : {"", ".txt", ".csv", ".json"}) {
        if (auto text = ReadWholeFile(assetsFolder_ / (std::string(path) + extension))) {
            return text;
        }
    }
    return std::nullopt;
}

ResourceRegistry& Resources::Registry() {
    return Engine::Get().resources;
}

std::shared_ptr<ResourceRequest<Template>> Resources::LoadTemplateAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest<Template>>();
    Engine::Get().PostEndOfFrame([request, p = std::string(path)] {
        request->asset = Resources::LoadTemplate(p);
        request->isDone = true;
    });
    return request;
}

}  // namespace wb
