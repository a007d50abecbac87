#pragma once
// Key or time signature given to every member song of the project: open members change in
// their document, closed ones are patched in their file. Members that could not be patched are
// returned so that the user is told which ones kept their old signature.

#include "composer/document/song_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qor {

class CQorDoc;

enum class SignatureField { Key, Time };

struct MemberPatchFailure {
    int member = 0;  // 0..15
    std::filesystem::path path;
    SongFileError error;
};

// For each member i with a path: when `findOpen` gives its document, that document gets the
// code, is marked modified and `refresh` redraws its views; otherwise its file is patched.
std::vector<MemberPatchFailure> ApplySignatureToMembers(SignatureField field, std::uint16_t code,
                                                        std::span<const std::filesystem::path> members,
                                                        const std::function<CQorDoc*(const std::filesystem::path&)>& findOpen,
                                                        const std::function<void(CQorDoc&)>& refresh);

// The message that lists the failures (UTF-8), one "Truck%d-<path>" line per member.
std::string DescribePatchFailures(SignatureField field, const std::vector<MemberPatchFailure>& failures);

}  // namespace qor
