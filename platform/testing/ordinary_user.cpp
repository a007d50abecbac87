/*
 * Finds a folder where a test can hand files to the OrdinaryUser. Each candidate gets a fresh
 * TempDir, which is opened to others for reading and entering and then proven by listing it under
 * dropped ids. The system temporary folder is tried first, then the shared ones, and each refusal
 * is added to whyNot.
 */
#include "platform/testing/ordinary_user.h"

#include <dirent.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The OrdinaryUser lives across the opendir, so under root the listing is tried as "nobody".
bool listsAsOrdinaryUser(const fs::path& folder) {
    const OrdinaryUser user;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    ::closedir(d);
    return true;
}

}  // namespace

std::unique_ptr<TempDir> folderForOrdinaryUser(std::string& whyNot) {
    std::vector<fs::path> places;
    places.push_back(systemTempFolder());
    std::error_code ec;
    for (const char* shared : {"/tmp", "/var/tmp", "/dev/shm"})
        if (places.empty() || places.front() != shared) places.emplace_back(shared);
    whyNot = "no folder an ordinary user may enter could be made; tried";
    for (const fs::path& place : places) {
        std::unique_ptr<TempDir> dir;
        try {
            dir = std::make_unique<TempDir>(place);
        } catch (const std::system_error&) {
            whyNot += " " + place.string() + " (cannot make a folder there)";
            continue;
        }
        fs::permissions(dir->path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec, ec);
        if (!ec && listsAsOrdinaryUser(dir->path())) return dir;
        whyNot += " " + place.string() + " (an ordinary user may not enter it)";
    }
    return nullptr;
}

}  // namespace testsupport
