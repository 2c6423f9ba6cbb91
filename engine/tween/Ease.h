#pragma once

namespace wb {

/// The usual easing functions (Robert Penner's equations).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The ease a tween gets unless it asks for another.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for linear progress t in [0, 1]; every ease maps 0 to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

}  // namespace wb
