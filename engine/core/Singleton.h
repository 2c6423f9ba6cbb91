#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "engine/core/Assert.h"

namespace wb {

/// The one live instance of T, for the parts of the engine that are made once (the engine, its world of
/// render components, its systems): T::Get() expects it to exist and fails naming its caller, T::Find()
/// returns nullptr when there is none. A second live instance is a mistake. The engine makes them and
/// hands each what it needs; the modules below reach them without knowing the engine.
template <class T>
class Singleton {
  public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    /// The live instance (there must be one).
    static T& Get(std::source_location caller = std::source_location::current()) {
        // The message is built only on failure: Get is called several times a frame.
        Expect(
            instance_ != nullptr, [] { return "no " + std::string(Name()) + " is running"; }, caller);
        return *static_cast<T*>(instance_);
    }
    /// The live instance, or nullptr.
    static T* Find() { return static_cast<T*>(instance_); }

  protected:
    Singleton() {
        Expect(instance_ == nullptr, "only one " + std::string(Name()) + " may exist at a time");
        instance_ = this;
    }
    ~Singleton() {
        if (instance_ == this) {
            instance_ = nullptr;
        }
    }

  private:
    /// "wb::PhysicsWorld", read from the compiler's name of this function ("... [with T =
    /// wb::PhysicsWorld]").
    static std::string_view Name() {
        const std::string_view function = std::source_location::current().function_name();
        const size_t start = function.find("T = ");
        if (start == std::string_view::npos) {
            return function;
        }
        const std::string_view rest = function.substr(start + 4);
        return rest.substr(0, rest.find_first_of(";]"));
    }

    // Set by the base constructor, read once T is whole: a cast during construction would not be sound.
    static inline Singleton* instance_ = nullptr;
};

}  // namespace wb
