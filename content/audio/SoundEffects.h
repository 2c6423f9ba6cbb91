#pragma once

#include <vector>

namespace wb::sound {

// The game's sound effects, made from oscillators, noise and filters: mono, at kRate, each finished with
// its peak below -1 dBFS, no DC offset and short fades (the hum is a seamless loop instead).

/// About 1.5 s: a whine that rises over three octaves with a shimmer that quickens as it charges.
std::vector<float> LaserCharge();
/// About 2.2 s: two slightly detuned buzzing saws over a sub tone, with a wobbling filter.
std::vector<float> LaserBeam();
/// About 50 ms: a short soft click for buttons.
std::vector<float> ButtonTick();
/// About 1.8 s: the roar of a rocket motor lighting and pulling away, a rising band of noise.
std::vector<float> RocketLaunch();
/// About 3 s: a deep boom with a crack on top and a long rumble after.
std::vector<float> ExplosionBig();
/// About 0.4 s: a small dull thump.
std::vector<float> ImpactSmall();
/// About 0.9 s: an electric crackle over a jumping buzz.
std::vector<float> ElectricZap();
/// About 2.2 s: a burning rock rushing past, its pitch falling, with crackles.
std::vector<float> MeteorWhoosh();
/// 2 s, loops seamlessly: a low beating hum with a soft electric shimmer.
std::vector<float> ShieldHum();
/// About 1 s: a sharp cannon report with a short boom.
std::vector<float> CannonShot();
/// About 2.4 s: a growling roar through the formants of an open throat.
std::vector<float> DragonRoar();

}  // namespace wb::sound
