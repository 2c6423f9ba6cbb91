/*
 * Turns the command line into one run of the game, the sandbox, the UI gallery or an advertisement
 * demo, in a window or headless. Parse fills an Options record that main then only reads; a bad
 * command line exits with 2 before a platform exists, while an exception during the run is printed
 * and gives 1. main hands the platform to the engine, applies the seed, queues the scripted input,
 * adds the renderer and builds the content, in that order, before the first frame. The frame loop
 * writes the state dumps and steps the autoplay; the screenshot and the summaries follow it.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "content/automation/Autoplay.h"
#include "content/automation/GameplayStart.h"
#include "content/automation/Script.h"
#include "content/sandbox/Sandbox.h"
#include "content/scenes/GameScenes.h"
#include "content/ui_gallery/UiGallery.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "game/core/StateDump.h"
#include "packages/ads/AdSdk.h"
#include "packages/ads/AdsDemo.h"

namespace {

// Parse prints this through data() with fputs, which needs the terminating zero, so it has to stay
// a view of a whole literal and not of part of one. Adjacent pieces join without a break: a help
// line ends only where \n stands.
constexpr std::string_view kUsage =
    "worldbreaker [options]   (with no mode option: the game)\n"
    "  --headless            run without a window (fixed time step)\n"
    "  --frames N            stop after N frames\n"
    "  --sandbox             the developer sandbox: drag to orbit, click to carve, hold Space for the "
    "laser,\n"
    "                        B throws a rock, R resets the planet, F3 shows rays, sweeps and contacts,\n"
    "                        P logs the profile, F11 toggles full screen, Escape quits\n"
    "  --ui-gallery          the UI gallery: panels, a scroll list, a button that shows and hides a panel\n"
    "  --ads-demo FORMAT     put an advertisement (interstitial, rewarded, banner) of the simulated ad\n"
    "                        network on screen at once\n"
    "  --screenshot PATH     write the last frame as PNG to PATH (needs a window; default 60 frames)\n"
    "  --size WxH            window size in pixels (default 1280x720)\n"
    "  --click X,Y@F         scripted primary click at pixel (X, Y), origin bottom-left, on frame F\n"
    "  --key NAME@F1-F2      scripted key (Space, R) held from frame F1 to frame F2\n"
    "  --fullscreen          start in full screen\n"
    "  --max-frame-time S    a frame advances game time by S seconds at most (a window on a slow machine\n"
    "                        then shows a scripted moment at its frame, only later)\n"
    "  --script FILE         a JSON array of scripted events (see the README)\n"
    "  --dump FILE@FRAME     write the game's state as JSON at the end of that frame (repeatable)\n"
    "  --seed N              seed every random draw\n"
    "  --safe-area TOP,BOTTOM  inset the safe area by that many pixels at the top and bottom\n"
    "  --platform NAME       desktop, android or ios (the input rules and full screen follow it)\n"
    "  --network on|off      force the network's reachability (default: the machine's interfaces)\n"
    "  --gameplay PLANET     enter gameplay on that planet (a name such as Earth, or 0-8) at the first "
    "home frame\n"
    "  --laser               with --gameplay: the laser selected, so a held press burns the planet\n"
    "  --weapon NAME         with --gameplay: that weapon selected (a WeaponType name: Laser, BigRocket,\n"
    "                        LaserShip1, Meteorite, SmallRocket, LaserShip2, ShipShield, WarShip1, Bomb,\n"
    "                        MachineDragon)\n"
    "  --autoplay SECONDS    the game plays itself through its screens for that many seconds of game time,\n"
    "                        prints a progress line a minute and a summary line; exits 1 when an error\n"
    "                        was logged (the network is on unless --network says otherwise)\n"
    "  --config-host URL     where the configuration documents come from (scheme, host, port); with\n"
    "                        --autoplay the default is a closed loopback port\n";

// A press on one frame and its release on the next, at a pixel counted from the bottom-left
// corner.
struct ScriptedClick {
    wb::Vec2 position;
    long frame;
};
// The key goes down on frame from and up on frame to, so "Space@10-20" sends its press on frame 10
// and its release on frame 20.
struct ScriptedKey {
    wb::Key key;
    long from;
    long to;
};

// One state dump; frame is compared with the engine's frameCount after a frame has run, and
// ParseDump lets no value below 1 through.
struct DumpRequest {
    std::filesystem::path file;
    long frame;
};

// The parsed command line. An empty optional means the option was not given, which main treats
// differently from a given value: it then keeps the engine's setting or picks a default that suits
// the mode.
struct Options {
    bool headless = false;
    bool sandbox = false;
    bool uiGallery = false;
    bool fullscreen = false;
    std::optional<float> maxFrameTime;
    std::optional<wb::AdFormat> adsDemo;
    // Negative means no count was given; main then derives one from the dumps or the mode, or runs
    // until something asks to quit.
    long frames = -1;
    int width = 1280;
    int height = 720;
    std::string screenshot;
    std::vector<ScriptedClick> clicks;
    std::vector<ScriptedKey> keys;
    std::vector<wb::ScriptEvent> script;
    std::vector<DumpRequest> dumps;
    std::optional<uint32_t> seed;
    float safeTop = 0.0f;
    float safeBottom = 0.0f;
    wb::PlatformId platform = wb::PlatformId::Desktop;
    // Three states: empty leaves the choice to the platform, while true and false force it. Test
    // has_value and the value separately, because an engaged "off" also converts to true in a
    // condition.
    std::optional<bool> network;
    std::optional<wb::PlanetType> gameplay;
    bool laser = false;
    std::optional<wb::WeaponType> weapon;
    std::optional<double> autoplay;
    std::optional<std::string> configHost;
};

// Ends the process with status 2, which keeps usage errors apart from the status 1 of a failed
// run. Being noreturn, it lets callers go on as if the checked condition held, and lets KeyByName
// end without a return.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "worldbreaker: %s (try --help)\n", message.c_str());
    std::exit(2);
}

// Wraps the lookup of the same name in wb, turning an unknown name into a usage error so that
// callers get a plain Key.
wb::Key KeyByName(std::string_view name) {
    if (const auto key = wb::KeyByName(name)) {
        return *key;
    }
    Fail("unknown key " + std::string(name));
}

// Accepts a non-negative decimal number that fills the text to its end. "12x" fails because
// parsing stops at the x, "-3" fails on its sign, and the empty string has its own test since
// strtol reports no error for it everywhere.
long WholeNumber(const std::string& text, const std::string& option) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 0) {
        Fail(option + " wants a whole number, got \"" + text + "\"");
    }
    return value;
}

// Splits FILE@FRAME and checks the target while the command line is read, so a mistyped folder
// stops the program at once and not after many frames.
DumpRequest ParseDump(const std::string& v) {
    const auto at = v.rfind('@');
    if (at == std::string::npos || at == 0) {
        Fail("--dump wants FILE@FRAME, got \"" + v + "\"");
    }
    const long frame = WholeNumber(v.substr(at + 1), "--dump's frame");
    if (frame < 1) {
        Fail("--dump's frame counts from 1, got " + v.substr(at + 1));
    }
    std::filesystem::path file = v.substr(0, at);
    // A bare file name has an empty parent path, which would not pass as a directory, so the
    // current folder stands in for it.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code error;
    // The error_code overload returns false where the other would throw. Parse runs outside main's
    // try block, so a filesystem exception here would end the program without the usual message.
    if (!std::filesystem::is_directory(folder, error)) {
        Fail("--dump: the folder " + folder.string() + " does not exist");
    }
    if (std::filesystem::is_directory(file, error)) {
        Fail("--dump: " + file.string() + " is a folder, not a file");
    }
    return {std::move(file), frame};
}

// Walks the arguments once, checking each value as it is met, and checks combinations only after
// the loop so that the order of options does not matter. Repeated --click, --key and --dump
// options add up, while a repeated --script replaces the events of the one before.
Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Fetches the argument after the current option and moves the loop index past it, so that
        // it is not read as an option too. Each call consumes one argument, which is why the
        // branches call it once and keep the result in v when they need it again.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Fail(std::string(arg) + " needs a value");
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--sandbox") {
            options.sandbox = true;
        } else if (arg == "--ui-gallery") {
            options.uiGallery = true;
        } else if (arg == "--ads-demo") {
            const std::string v = value();
            options.adsDemo = wb::AdFormatByName(v);
            if (!options.adsDemo) {
                Fail("--ads-demo wants interstitial, rewarded or banner, got " + v);
            }
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--max-frame-time") {
            const std::string v = value();
            char* end = nullptr;
            const float seconds = std::strtof(v.c_str(), &end);
            // end equals the start when no digits were read, and a character left at end means
            // trailing text. Writing the range test as !(seconds > 0) also turns away NaN, which
            // seconds <= 0 would let through.
            if (end == v.c_str() || *end != '\0' || !(seconds > 0.0f)) {
                Fail("--max-frame-time wants a number of seconds above 0, got " + v);
            }
            options.maxFrameTime = seconds;
        } else if (arg == "--frames") {
            options.frames = std::strtol(value().c_str(), nullptr, 10);
        } else if (arg == "--screenshot") {
            options.screenshot = value();
        } else if (arg == "--size") {
            const std::string v = value();
            if (std::sscanf(v.c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0) {
                Fail("--size wants WxH, got " + v);
            }
        } else if (arg == "--click") {
            const std::string v = value();
            float x = 0.0f;
            float y = 0.0f;
            long frame = 0;
            if (std::sscanf(v.c_str(), "%f,%f@%ld", &x, &y, &frame) != 3) {
                Fail("--click wants X,Y@FRAME, got " + v);
            }
            options.clicks.push_back({wb::Vec2(x, y), frame});
        } else if (arg == "--key") {
            const std::string v = value();
            const auto at = v.find('@');
            long from = 0;
            long to = 0;
            // The npos test has to come first: it keeps sscanf from being given a pointer computed
            // from a missing @.
            if (at == std::string::npos || std::sscanf(v.c_str() + at + 1, "%ld-%ld", &from, &to) != 2) {
                Fail("--key wants NAME@FROM-TO, got " + v);
            }
            options.keys.push_back({KeyByName(std::string_view(v).substr(0, at)), from, to});
        } else if (arg == "--script") {
            const std::string file = value();
            try {
                // The script is read and parsed here, so its errors are reported as usage errors
                // with status 2. ScriptError is caught on the spot because main's handler does not
                // cover Parse.
                options.script = wb::LoadScript(file);
            } catch (const wb::ScriptError& error) {
                Fail(error.what());
            }
        } else if (arg == "--dump") {
            options.dumps.push_back(ParseDump(value()));
        } else if (arg == "--seed") {
            const std::string v = value();
            options.seed = static_cast<uint32_t>(WholeNumber(v, "--seed"));
        } else if (arg == "--safe-area") {
            const std::string v = value();
            if (std::sscanf(v.c_str(), "%f,%f", &options.safeTop, &options.safeBottom) != 2 ||
                options.safeTop < 0.0f || options.safeBottom < 0.0f) {
                Fail("--safe-area wants TOP,BOTTOM in pixels, got " + v);
            }
        } else if (arg == "--platform") {
            const std::string v = value();
            if (v == "desktop") {
                options.platform = wb::PlatformId::Desktop;
            } else if (v == "android") {
                options.platform = wb::PlatformId::Android;
            } else if (v == "ios") {
                options.platform = wb::PlatformId::IPhone;
            } else {
                Fail("--platform wants desktop, android or ios, got " + v);
            }
        } else if (arg == "--network") {
            const std::string v = value();
            if (v != "on" && v != "off") {
                Fail("--network wants on or off, got " + v);
            }
            options.network = v == "on";
        } else if (arg == "--gameplay") {
            const std::string v = value();
            options.gameplay = wb::PlanetByName(v);
            if (!options.gameplay) {
                Fail("--gameplay wants a planet (Earth, Mercury, ... or 0-8), got " + v);
            }
        } else if (arg == "--laser") {
            options.laser = true;
        } else if (arg == "--weapon") {
            const std::string v = value();
            options.weapon = wb::WeaponByName(v);
            if (!options.weapon) {
                Fail("--weapon wants a weapon (Laser, BigRocket, ... MachineDragon), got " + v);
            }
        } else if (arg == "--autoplay") {
            const std::string v = value();
            char* end = nullptr;
            const double seconds = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end != '\0' || !(seconds > 0.0)) {
                Fail("--autoplay wants a number of seconds above 0, got " + v);
            }
            options.autoplay = seconds;
        } else if (arg == "--config-host") {
            const std::string v = value();
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                Fail("--config-host wants an http:// or https:// origin, got " + v);
            }
            options.configHost = v;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage.data(), stdout);
            std::exit(0);
        } else {
            Fail("unknown option " + std::string(arg));
        }
    }
    if (options.laser && !options.gameplay) {
        Fail("--laser goes with --gameplay");
    }
    if (options.weapon && !options.gameplay) {
        Fail("--weapon goes with --gameplay");
    }
    if (options.weapon && options.laser) {
        Fail("--laser is --weapon Laser: give one of them");
    }
    // main relies on this default: the seeding of the random draws and of the ad network happens
    // only when seed is set.
    if (options.autoplay && !options.seed) {
        options.seed = 1;  // an autoplay run repeats exactly, and its summary names its seed
    }
    if (options.autoplay) {
        // Scripted input would compete with the input that the autoplay schedules itself, so any
        // of the three sources counts as a conflict.
        const bool scripted = !options.script.empty() || !options.clicks.empty() || !options.keys.empty();
        if (options.gameplay || options.sandbox || options.uiGallery || options.adsDemo || scripted) {
            Fail(
                "--autoplay plays the game from its start by itself: it goes with no --gameplay, --sandbox, "
                "--ui-gallery, --ads-demo, --script, --click or --key");
        }
    }
    if (!options.screenshot.empty() && options.headless) {
        Fail("--screenshot needs a window; drop --headless (use xvfb-run without a display)");
    }
    return options;
}

// Queues the script file's events and the command line's clicks and keys on the platform before
// the first frame. It is a template so that it serves both platform classes, needing no more of P
// than Schedule(frame, event).
template <class P>
void ScheduleScript(P& platform, const Options& options, wb::World& world) {
    wb::ScheduleScript(
        options.script,
        [&platform](int64_t frame, std::function<void(wb::InputState&)> event) {
            platform.Schedule(frame, std::move(event));
        },
        world);
    for (const ScriptedClick& click : options.clicks) {
        // The position is copied into each event, so the event does not depend on the click list.
        // "--click 100,200@30" becomes a press on frame 30 and a release on frame 31, both at
        // (100, 200).
        platform.Schedule(click.frame, [p = click.position](wb::InputState& in) { in.PointerDown(0, p); });
        platform.Schedule(click.frame + 1, [p = click.position](wb::InputState& in) { in.PointerUp(0, p); });
    }
    for (const ScriptedKey& key : options.keys) {
        platform.Schedule(key.from, [k = key.key](wb::InputState& in) { in.KeyEvent(k, true); });
        platform.Schedule(key.to, [k = key.key](wb::InputState& in) { in.KeyEvent(k, false); });
    }
}

// Encodes the last captured frame as PNG and writes it, creating missing parent folders, whereas a
// dump's folder has to exist already. Throws when there is no capture, as can happen when the
// window is closed before the frame that would have requested one.
void WriteScreenshot(const wb::RenderSystem& renderer, const std::string& path) {
    const auto& shot = renderer.Screenshot();
    if (shot.rgba.empty()) {
        throw std::runtime_error("no frame was captured for the screenshot");
    }
    const std::vector<uint8_t> png = wb::EncodePng(shot.width, shot.height, shot.rgba);
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // One test covers both steps, since a stream that failed to open also fails the write.
    if (!out) {
        throw std::runtime_error("could not write " + path);
    }
    wb::Log::Info("Screenshot " + std::to_string(shot.width) + "x" + std::to_string(shot.height) +
                  " written to " + path);
}

void WriteDump(wb::Engine& engine, const std::filesystem::path& file) {
    // The text is complete before the file is opened for truncation, so an exception while
    // capturing leaves an earlier dump in place.
    const std::string text = wb::StateDump::Capture(engine).dump(2) + "\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("could not write the dump " + file.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // One heap for every thread. The meshing threads build the hull's chunk meshes, which the main thread
    // frees later: with a heap per thread the memory stayed with the meshing threads' heaps, and a 30-minute
    // autoplay crept from 74 MB after its first minute to 78-87 MB; with one it stays at 71 MB, and the
    // frame and the planet switch cost the same (BM_LaserHoldFrame, BM_PlanetSwitch).
    mallopt(M_ARENA_MAX, 1);
#endif
    // Outside the try block on purpose of its effect: Parse reports its own errors and exits, and
    // nothing has been built yet that would need tearing down.
    const Options options = Parse(argc, argv);
    // The autoplay watches rewarded videos: unless told otherwise, the simulated ad network has it up.
    const std::optional<bool> network = options.autoplay && !options.network ? true : options.network;
    try {
        std::unique_ptr<wb::Platform> platform;
        if (options.headless) {
            wb::HeadlessSettings settings;
            settings.screenSize =
                wb::Vec2(static_cast<float>(options.width), static_cast<float>(options.height));
            // The area is given as left, bottom, width and height with the origin at the bottom.
            // At 1280x720, "--safe-area 40,20" gives 0, 20, 1280 and 660.
            settings.safeArea = {0.0f, options.safeBottom, settings.screenSize.x,
                                 settings.screenSize.y - options.safeTop - options.safeBottom};
            settings.id = options.platform;
            settings.internetReachable = network;
            platform = std::make_unique<wb::HeadlessPlatform>(settings);
        } else {
            wb::SdlSettings settings;
            settings.width = options.width;
            settings.height = options.height;
            settings.fullscreen = options.fullscreen;
            settings.internetReachable = network;
            // Automated runs must not wait for the display's refresh.
            settings.vsync = options.screenshot.empty() && options.frames < 0;
            platform = std::make_unique<wb::SdlPlatform>(settings);
        }
        // The engine owns the platform from here on, so later code reaches it through GetPlatform.
        // The raw pointers held by the schedule functions are valid only while this engine lives;
        // schedule and autoplay are declared after it and so are destroyed before it.
        wb::Engine engine(std::move(platform));
        if (options.autoplay) {
            wb::Autoplay::ConfigureAdNetwork(wb::AdSdk::Get().network.settings);
        }
        // Runs after ConfigureAdNetwork has had the settings, so the seed written here is the one
        // that stands, and before any content is built, so draws made while building follow the
        // seed as well.
        if (options.seed) {
            wb::Random::InitState(*options.seed);
            wb::AdSdk& ads = wb::AdSdk::Get();
            ads.network.settings.seed = *options.seed;
            ads.network.Reseed();
        }
        wb::InputScheduler schedule;
        // Finds the concrete platform again to reach its Schedule, and wraps that in one function
        // type so that the autoplay need not know which platform it drives.
        if (auto* headless = dynamic_cast<wb::HeadlessPlatform*>(&engine.GetPlatform())) {
            ScheduleScript(*headless, options, engine.world);
            schedule = [headless](int64_t frame, std::function<void(wb::InputState&)> event) {
                headless->Schedule(frame, std::move(event));
            };
        } else if (auto* window = dynamic_cast<wb::SdlPlatform*>(&engine.GetPlatform())) {
            ScheduleScript(*window, options, engine.world);
            schedule = [window](int64_t frame, std::function<void(wb::InputState&)> event) {
                window->Schedule(frame, std::move(event));
            };
        }
        auto& renderer =
            engine.AddSystem<wb::RenderSystem>(engine.GetRenderWorld(), engine.time, !options.headless);
        // This condition is the exact opposite of the one that turns vsync on above; change both
        // together, or a window run would have two pacing mechanisms or neither.
        if (!options.headless && (!options.screenshot.empty() || options.frames >= 0)) {
            // Scripted window runs pace themselves (vsync is off) so frame counts mean the same time.
            engine.time.targetFrameRate = 60;
        }
        if (options.maxFrameTime) {
            engine.time.maximumDeltaTime = *options.maxFrameTime;
        }
        if (options.sandbox) {
            wb::BuildSandbox(engine);
        }
        if (options.uiGallery) {
            wb::BuildUiGallery(engine);
        }
        if (options.adsDemo) {
            wb::StartAdsDemo(*options.adsDemo);
        }
        // Any of the three other modes keeps the game from being built. They do not exclude one
        // another here, so their content can share a run.
        if (!options.sandbox && !options.uiGallery && !options.adsDemo) {
            wb::BuildGame(engine);
            if (options.gameplay) {
                // --laser is shorthand for the Laser weapon. Parse has refused the two options
                // together, and with neither given an empty weapon is passed on.
                wb::StartInGameplay(engine, *options.gameplay,
                                    options.laser ? std::optional(wb::WeaponType::Laser) : options.weapon);
            }
        }
        std::unique_ptr<wb::Autoplay> autoplay;
        if (options.autoplay) {
            autoplay = std::make_unique<wb::Autoplay>(
                engine, schedule,
                wb::AutoplayOptions{.seconds = *options.autoplay,
                                    .seed = options.seed.value_or(1),
                                    .touch = options.platform != wb::PlatformId::Desktop});
        }
        // A copy, because options is const and the loop clears this once the host has been
        // applied.
        std::optional<std::string> configHost = options.configHost;
        if (options.autoplay && !configHost) {
            configHost = std::string(wb::Autoplay::kClosedConfigHost);
        }
        long frames = options.frames;
        long lastDump = 0;
        for (const DumpRequest& dump : options.dumps) {
            lastDump = std::max(lastDump, dump.frame);
        }
        // With no --frames, the run lasts until the latest dump: dumps at 30 and 120 give 120
        // frames. This comes before the mode defaults, so a headless run with those dumps stops at
        // 120 and not at 600.
        if (frames < 0 && lastDump > 0) {
            frames = lastDump;
        }
        // What is still negative after this runs without a frame limit: a plain window until it is
        // closed, or an autoplay until its time is up.
        if (frames < 0 && !autoplay && (options.headless || !options.screenshot.empty())) {
            frames = options.headless ? 600 : 60;
        }
        for (long i = 0; (frames < 0 || i < frames) && !engine.QuitRequested(); ++i) {
            // An autoplay ends by game time, so its last frame is not known beforehand. Frames
            // within two maximum steps of the end count as candidates: for 60 seconds and a
            // maximum step of 0.1, those from 59.8 on. Several may request a capture, and the one
            // the renderer holds after the loop is written.
            const bool lastAutoplayFrame =
                autoplay && engine.time.time + 2.0 * engine.time.maximumDeltaTime >= *options.autoplay;
            // The request has to precede Frame(), which does the rendering. With 60 frames it is
            // made at i = 59.
            if (!options.screenshot.empty() && (i == frames - 1 || lastAutoplayFrame)) {
                renderer.RequestScreenshot();
            }
            engine.Frame();
            // Tried again after each frame until it returns true; clearing the host then ends the
            // attempts.
            if (configHost && wb::PointConfigurationAt(*configHost)) {
                configHost.reset();
            }
            if (autoplay) {
                autoplay->AfterFrame();
                if (autoplay->Finished()) {
                    break;
                }
            }
            for (const DumpRequest& dump : options.dumps) {
                // Compared after the frame has run, so the dump shows its end state. Several
                // requests for one frame are each written.
                if (dump.frame == engine.time.frameCount) {
                    WriteDump(engine, dump.file);
                }
            }
        }
        if (!options.screenshot.empty()) {
            WriteScreenshot(renderer, options.screenshot);
        }
        wb::Log::Info("Ran " + std::to_string(engine.time.frameCount) + " frames" +
                      (options.headless ? " headless" : "") + " (" + std::to_string(engine.time.time) +
                      " s of game time).");
        if (autoplay) {
            if (const std::string grown = autoplay->Watched().PoolGrowth(); !grown.empty()) {
                wb::Log::Info("autoplay: pools that grew after the first minute: " + grown);
            }
            std::printf("%s\n", autoplay->Summary().c_str());
            // Pushes the summary out before the return destroys the autoplay and the engine.
            std::fflush(stdout);
            return autoplay->Failed() ? 1 : 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "worldbreaker: %s\n", error.what());
        return 1;
    }
    return 0;
}
