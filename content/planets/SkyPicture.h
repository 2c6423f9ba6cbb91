#pragma once

#include <vector>

#include "engine/render/Material.h"

namespace wb::planets {

/// A sky material ("Skybox/Nebula") as the gameplay camera first sees it, painted on the CPU the way the
/// sky's shader paints it: the same gas, lanes and knots (at half the resolution, then smoothed up) and
/// round stars of the same pixel sizes and colours. For the thumbnails of the sky list, which must look
/// like the skies they stand for. Rows run from the top; `width` × `height` colours.
std::vector<Color> PaintSky(const Material& sky, int width, int height);

}  // namespace wb::planets
