#pragma once
// A program started by a test in a mount namespace of its own, with a small tmpfs mounted where
// the test wants one (on a folder named in CP932, say): mounting needs root's rights, which an
// ordinary user has in a user namespace of its own. Nothing is mounted in the test's namespace.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The status of a child that could not have its namespace or its mount.
inline constexpr int kNoMountNamespace = 86;

// For RealProgram's `inChild`: the child enters a mount namespace of its own (in a user
// namespace that maps its own user and group when it is not root) and mounts a tmpfs at `point`,
// a folder that is there, and makes `entries` in it (names as bytes: a folder where one ends in
// '/', else an empty file), which only the program sees; it ends with kNoMountNamespace when the
// system allows none of it.
std::function<void()> withTmpfsMountedAt(const std::filesystem::path& point, const std::vector<std::string>& entries = {});

}  // namespace testsupport
