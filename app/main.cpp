#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;
};

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            options.frames = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--help" || arg == "-h") {
            std::puts("worldbreaker [--headless] [--frames N]");
            std::exit(0);
        } else {
            std::fprintf(stderr, "worldbreaker: unknown option %s (try --help)\n", argv[i]);
            std::exit(2);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    try {
        if (!options.headless) {
            wb::Log::Info("The game window is not built yet: running the headless frame loop instead.");
        }
        wb::Engine engine(std::make_unique<wb::HeadlessPlatform>());
        const long frames = options.frames >= 0 ? options.frames : 600;
        engine.Run(frames);
        wb::Log::Info("Ran " + std::to_string(engine.time.frameCount) + " frames headless (" +
                      std::to_string(engine.time.time) + " s of game time).");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "worldbreaker: %s\n", error.what());
        return 1;
    }
    return 0;
}
