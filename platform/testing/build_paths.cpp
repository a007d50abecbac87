/*
 * Resolves test paths at run time: the source tree from SUITE_SOURCE_DIR or a build-time macro,
 * and the build folder two levels above the running executable.
 */
#include "platform/testing/build_paths.h"

#include <cstdlib>

namespace testsupport {

std::filesystem::path sourceDir() {
    const char* set = std::getenv("SUITE_SOURCE_DIR");
    if (set && *set) return set;
    return SUITE_SOURCE_TREE;
}

std::filesystem::path buildDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::string builtProgram(std::string_view name) { return (buildDir() / "bin" / name).string(); }

}  // namespace testsupport
