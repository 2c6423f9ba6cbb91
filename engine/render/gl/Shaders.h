#pragma once

#include <string>
#include <string_view>

namespace wb::gl {

struct ShaderSource {
    std::string vertex;
    std::string fragment;
};

/// GLSL of a built-in shader (empty when the name is unknown). The bodies use only what GLSL 3.30 core
/// and GLSL ES 3.00 share; `Version` picks the first line.
ShaderSource BuiltinShader(std::string_view name);
/// "#version 330 core", or the GLES 3.0 line with default precision.
std::string_view Version(bool gles);

}  // namespace wb::gl
