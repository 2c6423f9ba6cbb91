/*
 * Gives the window's picture its glow: the scene is drawn into a half-float target, its bright
 * parts are filtered down a chain of halving levels and summed back up, and the result is laid
 * over the scene in framebuffer 0. BindScene has to come before the scene is drawn and Apply after
 * it, since Apply reads what was drawn there. Targets persist between frames and are rebuilt when
 * the size changes. Everything here, destruction included, needs the GL context current.
 */
#include "engine/render/gl/Bloom.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/render/gl/GlDevice.h"

namespace wb {
namespace {

// The smallest level is about this many texels across its short side: smaller adds nothing but blur
// of a few texels' worth.
constexpr int kSmallestSide = 8;

// Passes the size of one texel in texture coordinates, so a 960 by 540 source gives 1/960 and
// 1/540. Uniforms go to the program in use, so UseShader comes first.
void SetTexel(GlDevice& device, int width, int height) {
    if (const int loc = device.UniformLocation("uTexel"); loc >= 0) {
        glUniform2f(loc, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    }
}

void SetFloat(GlDevice& device, std::string_view name, float value) {
    if (const int loc = device.UniformLocation(name); loc >= 0) {
        glUniform1f(loc, value);
    }
}

}  // namespace

Bloom::Bloom(GlDevice& device) : device_(device) {
    // Desktop GL 3.3 renders into half floats; OpenGL ES 3.0 only with an extension.
    supported_ = !device.IsGles() || epoxy_has_gl_extension("GL_EXT_color_buffer_half_float") ||
                 epoxy_has_gl_extension("GL_EXT_color_buffer_float");
    if (!supported_) {
        Log::Info("bloom: this GL ES device cannot render into half floats; the scene draws without glow");
    }
    colourFormat_ = GL_RGBA16F;
    // The passes read no vertex attributes, but a core profile still refuses to draw without a
    // vertex array bound.
    glGenVertexArrays(1, &vao_);
}

Bloom::~Bloom() {
    Release();
    glDeleteVertexArrays(1, &vao_);
}

void Bloom::Release() {
    const auto drop = [](Target& target) {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &target.texture);
        target = Target{};
    };
    if (scene_.framebuffer != 0) {
        drop(scene_);
        glDeleteRenderbuffers(1, &depth_);
        depth_ = 0;
    }
    for (int i = 0; i < levelCount_; ++i) {
        drop(levels_[static_cast<size_t>(i)]);
    }
    levelCount_ = 0;
}

// Leaves the new framebuffer and texture bound. With depth it overwrites depth_, so only one
// target at a time may ask for it.
Bloom::Target Bloom::MakeTarget(int width, int height, bool withDepth) {
    Target target;
    target.width = width;
    target.height = height;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(colourFormat_), width, height, 0, GL_RGBA,
                 GL_HALF_FLOAT, nullptr);
    // There is only mip level 0, and GL's default minifying filter would need the others. Clamping
    // keeps glow at one edge from wrapping round to the opposite one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    if (withDepth) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    Expect(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "bloom target is incomplete");
    return target;
}

void Bloom::Resize(int width, int height) {
    // Also sets levelCount_ back to 0, where the loop below starts counting.
    Release();
    scene_ = MakeTarget(width, height, true);
    int w = std::max(width / 2, 1);
    int h = std::max(height / 2, 1);
    while (levelCount_ < kMaxLevels) {
        levels_[static_cast<size_t>(levelCount_++)] = MakeTarget(w, h, false);
        // A 128 by 64 scene gets levels of 64x32, 32x16 and 16x8, then stops because 8 / 2 is
        // under 8, unless kMaxLevels ends the chain sooner.
        if (std::min(w, h) / 2 < kSmallestSide) {
            break;
        }
        w /= 2;
        h /= 2;
    }
}

void Bloom::BindScene(int width, int height) {
    // Clamped before the comparison, so a window of size zero keeps its 1 by 1 target instead of
    // rebuilding it every frame.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (scene_.width != width || scene_.height != height) {
        Resize(width, height);
    }
    // Needed after a resize too, which leaves the smallest level's framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.framebuffer);
    glViewport(0, 0, width, height);
}

// Draws with the shader, vertex array and blend state the caller has set; blending decides whether
// `into` is replaced or added to.
void Bloom::Pass(const Target& into, const Target& from) {
    glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
    glViewport(0, 0, into.width, into.height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from.texture);
    if (const int loc = device_.UniformLocation("uSource"); loc >= 0) {
        glUniform1i(loc, 0);
    }
    SetTexel(device_, from.width, from.height);
    if (device_.SubmitsDraws()) {
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
}

void Bloom::Apply(const BloomSettings& settings) {
    if (levelCount_ == 0) {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(vao_);

    // Down: the bright parts at half size, then ever smaller.
    device_.UseShader(gl::kBloomPrefilter);
    SetFloat(device_, "uThreshold", settings.threshold);
    SetFloat(device_, "uKnee", std::max(settings.knee, 1e-3f));
    Pass(levels_[0], scene_);
    device_.UseShader(gl::kBloomDownsample);
    for (int i = 1; i < levelCount_; ++i) {
        Pass(levels_[static_cast<size_t>(i)], levels_[static_cast<size_t>(i - 1)]);
    }
    // Up: each level adds its blurred smaller neighbour, so the first holds every width of glow.
    device_.UseShader(gl::kBloomUpsample);
    SetFloat(device_, "uWeight", 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // Runs from the smallest level so each source already holds the sum of those below it: with
    // three levels, 2 goes into 1, then 1 into 0.
    for (int i = levelCount_ - 1; i > 0; --i) {
        Pass(levels_[static_cast<size_t>(i - 1)], levels_[static_cast<size_t>(i)]);
    }
    glDisable(GL_BLEND);

    // Into the window: the scene with the glow over it.
    device_.UseShader(gl::kBloomComposite);
    // The first level now sums levelCount_ levels; dividing keeps the glow's strength similar
    // whatever the window size. Intensity 0.6 over three levels gives 0.2.
    SetFloat(device_, "uIntensity", settings.intensity / static_cast<float>(levelCount_));
    // Unit 1, because Pass puts the glow on unit 0.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scene_.texture);
    if (const int loc = device_.UniformLocation("uScene"); loc >= 0) {
        glUniform1i(loc, 1);
    }
    // Borrows only the scene's size for the viewport; framebuffer 0 is the window.
    Target window = scene_;
    window.framebuffer = 0;
    Pass(window, levels_[0]);
    glActiveTexture(GL_TEXTURE0);

    // Culling and blending stay off, and the window's framebuffer stays bound for whatever draws
    // next.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

}  // namespace wb
