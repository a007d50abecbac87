/*
 * Sets a key or time signature on each listed member song and collects the members whose signature
 * could not be changed. A member whose document findOpen returns is changed in memory and marked
 * modified. Any other member is patched in its file on disk. Each patch failure keeps the member's
 * index and path, and DescribePatchFailures turns the list into one message.
 */
#include "composer/app/member_signatures.h"

#include "composer/document/file_names.h"
#include "composer/document/qor_doc.h"

namespace qor {

std::vector<MemberPatchFailure> ApplySignatureToMembers(SignatureField field, std::uint16_t code,
                                                        std::span<const std::filesystem::path> members,
                                                        const std::function<CQorDoc*(const std::filesystem::path&)>& findOpen,
                                                        const std::function<void(CQorDoc&)>& refresh) {
    std::vector<MemberPatchFailure> failures;
    // The index is kept because a failure records the member's position, which the message shows
    // counting from one.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::filesystem::path& path = members[i];
        // An empty path is an unused member slot, so it is neither patched nor reported.
        if (path.empty()) continue;
        // With no findOpen callback, every member is patched in its file.
        if (CQorDoc* doc = findOpen ? findOpen(path) : nullptr) {
            if (field == SignatureField::Key)
                doc->SetKeySignature(code);
            else
                doc->SetTimeSignature(code);
            // No file is written here; the modified flag lets the in-memory change be saved with
            // the document later.
            doc->SetModifiedFlag(true);
            if (refresh) refresh(*doc);
            continue;
        }
        auto r = field == SignatureField::Key ? PatchSongKeySignature(path, code) : PatchSongTimeSignature(path, code);
        // Only a failed patch of a closed file is recorded, since the open-document branch has no
        // failure path.
        if (!r) failures.push_back({static_cast<int>(i), path, r.error()});
    }
    return failures;
}

std::string DescribePatchFailures(SignatureField field, const std::vector<MemberPatchFailure>& failures) {
    std::string text = field == SignatureField::Key ? "次のトラックの調号を変更できませんでした。"
                                                    : "次のトラックの拍子を変更できませんでした。";
    for (const MemberPatchFailure& f : failures)
        text += "\nTruck" + std::to_string(f.member + 1) + "-" + PathShown(f.path);
    return text;
}

}  // namespace qor
