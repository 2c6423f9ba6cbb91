/*
 * Looks up assets by path in maps filled by registration, and falls back to the assets folder for
 * text alone. Templates can be registered as a build function, which LoadTemplate runs on the
 * first request and whose result it shares afterwards. Asynchronous requests are only queued, and
 * CompleteAsyncLoads later serves them through the same LoadTemplate. Failed lookups go through
 * ReportMissing, and Resources forwards game code to the registry set with SetRegistry.
 */
#include "engine/scene/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace wb {
namespace {

ResourceRegistry* gRegistry = nullptr;

// An unset and an empty environment variable both select the compiled-in folder.
std::filesystem::path DefaultAssetsFolder() {
    if (const char* env = std::getenv("WORLDBREAKER_ASSETS"); env != nullptr && *env != '\0') {
        return env;
    }
    return WB_DEFAULT_ASSETS_DIR;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload gives false on a failed check instead of throwing, so a missing file
    // or a directory simply reads as nullopt.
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
    // Replaces an earlier entry at the same path; templates already handed out stay with their
    // holders.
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
        ReportMissing("template", path, "register it in content/ or check the path");
        return nullptr;
    }
    TemplateEntry& entry = it->second;
    if (!entry.tmpl && entry.build) {
        // The template's root is named after the last part of its path, as an authored one would be.
        const size_t slash = path.rfind('/');
        // "enemies/orc" gives the name "orc"; a path without a slash is used whole.
        auto tmpl = std::make_shared<Template>(
            std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
        entry.build(*tmpl);
        // Stored only once build has returned, so if build throws, the next load starts again with
        // a new Template.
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
    bool plain = !path.empty() && !relative.is_absolute();
    // Parts are compared whole: "a/../b" is refused, while "a..b" passes.
    for (const auto& part : relative) {
        plain = plain && part != "..";
    }
    if (!plain) {
        ReportMissing("text", path, "a resource path is relative and stays inside the assets folder");
        return std::nullopt;
    }
    // The first hit wins: "levels/one" is tried as given, then with .txt, .csv and .json.
    for (const char* extension : {"", ".txt", ".csv", ".json"}) {
        if (auto text = ReadWholeFile(assetsFolder_ / (std::string(path) + extension))) {
            return text;
        }
    }
    ReportMissing("text", path,
                  "register it in content/, put the file in " + assetsFolder_.string() +
                      " (as given, or with .txt, .csv or .json), or check the path");
    return std::nullopt;
}

std::shared_ptr<ResourceRequest<Template>> ResourceRegistry::LoadTemplateAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest<Template>>();
    asyncLoads_.emplace_back(request, std::string(path));
    return request;
}

void ResourceRegistry::CompleteAsyncLoads() {
    // A load may ask for another: that one waits for the next frame.
    auto loads = std::move(asyncLoads_);
    // A moved-from vector has no guaranteed content; clear() makes it empty for requests that
    // build functions queue during the loop.
    asyncLoads_.clear();
    for (auto& [request, path] : loads) {
        request->asset = LoadTemplate(path);
        // Set for a missing template too, so callers must still check asset for nullptr.
        request->isDone = true;
    }
}

void ResourceRegistry::ReportMissing(std::string_view what, std::string_view path,
                                     std::string_view fix) const {
    std::string line = "no " + std::string(what) + " at \"" + std::string(path) + "\"";
    // The key holds the kind and the path but not the fix, so a text and a template missing at one
    // path are logged separately.
    if (!reportedMissing_.insert(line).second) {
        return;
    }
    Log::Warning(line + ": " + std::string(fix));
}

ResourceRegistry& Resources::Registry() {
    Expect(gRegistry != nullptr, "Resources: no engine is running, so there is no registry to load from");
    return *gRegistry;
}

void Resources::SetRegistry(ResourceRegistry* registry) {
    gRegistry = registry;
}

}  // namespace wb
