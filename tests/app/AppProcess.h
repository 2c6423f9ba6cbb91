#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace wb::test {

/// True when `program` is found on PATH.
inline bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

/// The folder of the running test binary.
inline std::filesystem::path SelfDirectory() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

/// The game binary of this build tree ($WB_WORLDBREAKER overrides).
inline std::filesystem::path WorldbreakerBinary() {
    if (const char* path = std::getenv("WB_WORLDBREAKER"); path != nullptr && *path != '\0') {
        return path;
    }
    return SelfDirectory().parent_path() / "app" / "worldbreaker";
}

/// Runs a command line under a private X server with Mesa's software GL, returning its exit status.
/// Leak checking is off in the child: the X and GL libraries keep allocations until exit that the
/// sanitizer cannot attribute; the unit tests check our own code for leaks.
inline int RunUnderXvfb(const std::string& commandLine) {
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " + commandLine;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// True in the child that a GL test file starts of its own binary under Xvfb (WB_GL_CHILD is set).
inline bool InGlChild() {
    return std::getenv("WB_GL_CHILD") != nullptr;
}

/// Runs this test binary again under Xvfb with WB_GL_CHILD set, on the tests `filter` names.
inline int RunSelfUnderXvfb(const std::string& filter) {
    return RunUnderXvfb("env WB_GL_CHILD=1 " + std::filesystem::read_symlink("/proc/self/exe").string() +
                        " --gtest_filter='" + filter + "' --gtest_brief=1");
}

}  // namespace wb::test
