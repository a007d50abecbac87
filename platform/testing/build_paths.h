#pragma once
// Where a test finds the tree it was built from and the programs built with it. They are looked
// up when the test runs, so that test files hold no absolute path and compile alike in every
// clone of the tree.

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// The source tree: $SUITE_SOURCE_DIR when set (CTest sets it), else the tree of this build.
std::filesystem::path sourceDir();
// The build folder: the parent of bin/, where every program and test program is placed.
std::filesystem::path buildDir();
// A program of this build (bin/NAME), as a string for argument lists.
std::string builtProgram(std::string_view name);

}  // namespace testsupport
