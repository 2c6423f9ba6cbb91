#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/scene/Template.h"

namespace wb {

/// The done flag of an asynchronous resource load; the resource is there once `isDone` is set.
template <class T>
struct ResourceRequest {
    bool isDone = false;
    std::shared_ptr<T> asset;
};

/// Path → resource: templates, text assets and any other shared asset type (sprites, materials,
/// textures, audio clips, mixers). Content registers them at start-up; text may also come from files in
/// the assets folder. A missing path loads as empty, never as a fallback, and is logged once per path with
/// what would fix it.
class ResourceRegistry {
  public:
    ResourceRegistry();

    /// A template built on first load by `build` (so start-up stays quick).
    void RegisterTemplate(std::string path, std::function<void(Template&)> build);
    void RegisterTemplate(std::string path, TemplatePtr tmpl);
    void RegisterText(std::string path, std::string text);
    template <class T>
    void Register(std::string path, std::shared_ptr<T> asset) {
        assets_[Key{std::type_index(typeid(T)), std::move(path)}] = std::move(asset);
    }

    TemplatePtr LoadTemplate(std::string_view path);
    /// Registered text first, else the file assets/<path> with .txt, .csv or .json (or as given).
    std::optional<std::string> LoadText(std::string_view path) const;
    template <class T>
    std::shared_ptr<T> Load(std::string_view path) const {
        auto it = assets_.find(Key{std::type_index(typeid(T)), std::string(path)});
        if (it == assets_.end()) {
            ReportMissing("asset of that type", path, "register it in content/ or check the path");
            return nullptr;
        }
        return std::any_cast<std::shared_ptr<T>>(it->second);
    }
    /// Whether a template is registered at `path` (a question, so nothing is logged).
    bool HasTemplate(std::string_view path) const;

    /// A template load that is done at the end of the frame (CompleteAsyncLoads).
    std::shared_ptr<ResourceRequest<Template>> LoadTemplateAsync(std::string_view path);
    /// Finishes the asynchronous loads asked for so far; the engine calls it at the end of every frame.
    void CompleteAsyncLoads();

    void SetAssetsFolder(std::filesystem::path folder) { assetsFolder_ = std::move(folder); }
    const std::filesystem::path& AssetsFolder() const { return assetsFolder_; }

  private:
    struct Key {
        std::type_index type;
        std::string path;
        bool operator<(const Key& other) const {
            return type != other.type ? type < other.type : path < other.path;
        }
    };
    struct TemplateEntry {
        TemplatePtr tmpl;
        std::function<void(Template&)> build;
    };
    std::map<std::string, TemplateEntry, std::less<>> templates_;
    std::map<std::string, std::string, std::less<>> texts_;
    /// Logs a missing path once, so that a lookup made every frame cannot flood the log.
    void ReportMissing(std::string_view what, std::string_view path, std::string_view fix) const;

    std::map<Key, std::any> assets_;
    std::filesystem::path assetsFolder_;
    std::vector<std::pair<std::shared_ptr<ResourceRequest<Template>>, std::string>> asyncLoads_;
    mutable std::set<std::string, std::less<>> reportedMissing_;
};

/// The resources of the running engine, for the game's code.
class Resources {
  public:
    static TemplatePtr LoadTemplate(std::string_view path) { return Registry().LoadTemplate(path); }
    static std::optional<std::string> LoadText(std::string_view path) { return Registry().LoadText(path); }
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return Registry().Load<T>(path);
    }
    /// Starts an asynchronous template load; it is done at the end of the frame.
    static std::shared_ptr<ResourceRequest<Template>> LoadTemplateAsync(std::string_view path) {
        return Registry().LoadTemplateAsync(path);
    }
    /// The registry of the running engine.
    static ResourceRegistry& Registry();
    /// The engine sets its registry here for its lifetime (nullptr when it goes).
    static void SetRegistry(ResourceRegistry* registry);
};

}  // namespace wb
