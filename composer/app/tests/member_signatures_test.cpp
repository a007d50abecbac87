// Key or time for all project members: open members change in memory, closed ones are patched
// on disk, and the members whose file could not be patched are reported instead of ignored.
#include "composer/app/member_signatures.h"
#include "composer/document/qor_doc.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

using namespace qor;
namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// Writes a two-line song with default settings, a quarter note then a half rest, so each member
// file starts with the default signatures that later checks compare against. A failed write is
// recorded as a test failure, but the path is still returned.
fs::path writeSong(const fs::path& path) {
    std::vector<LineRecord> lines(2);
    for (auto& l : lines) InitLine(l, DefaultSongSettings());
    lines[0].kindDots = kQuarterNote;
    lines[1].kindDots = kHalfRest;
    EXPECT_TRUE(WriteSongFile(path, DefaultSongSettings(), lines));
    return path;
}

}  // namespace

// Runs once for each signature field, and each pass gets a fresh TempDir, so files patched during
// the key pass are never read by the time pass.
TEST(QorMemberSignatures, OpenChangedClosedPatchedFailuresReported) {
    for (SignatureField field : {SignatureField::Key, SignatureField::Time}) {
        SCOPED_TRACE(field == SignatureField::Key ? "key" : "time");
        TempDir dir;
        // Only slots 0, 2, 5 and 9 hold paths. The other twelve are empty paths, and they must
        // produce no failure, since exactly two failures are expected.
        std::array<fs::path, 16> members;
        members[0] = writeSong(dir.path() / "closed.qor");
        members[2] = dir.path() / "missing.qor";
        members[5] = writeSong(dir.path() / "open.qor");
        members[9] = writeSong(dir.path() / "readonly.qor");
        // Removes every write bit so that patching member 9 fails. That failure is expected as
        // CannotCreate, with the file still holding the defaults.
        fs::permissions(members[9], fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

        CQorDoc open;
        ASSERT_TRUE(open.OnOpenDocument(members[5]));
        int refreshed = 0;
        const std::uint16_t code = field == SignatureField::Key ? 9 : 2;
        // The resolver returns the open document only for member 5, so only that member is changed
        // in memory. The refresh callback must run exactly once, and only for that document.
        auto failures = ApplySignatureToMembers(
            field, code, members, [&](const fs::path& p) { return p == members[5] ? &open : nullptr; },
            [&](CQorDoc& d) {
                EXPECT_EQ(&d, &open);
                ++refreshed;
            });

        // Reads whichever signature the current pass is testing, so the same checks serve both
        // fields.
        auto signature = [&](const SongSettings& s) { return field == SignatureField::Key ? s.keySignature : s.timeSignature; };
        EXPECT_EQ(signature(open.GetSettings()), code);
        // An open member is marked modified rather than saved.
        EXPECT_TRUE(open.IsModified());
        EXPECT_EQ(refreshed, 1);
        auto closed = ReadSongFile(members[0]);
        ASSERT_TRUE(closed);
        EXPECT_EQ(signature(closed->settings), code);
        // The open member's file is left for its own save.
        auto onDisk = ReadSongFile(members[5]);
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(signature(onDisk->settings), signature(DefaultSongSettings()));

        // Failures come in member order and use zero-based member indices: 2 for the missing file,
        // 9 for the read-only one.
        ASSERT_EQ(failures.size(), 2u);
        EXPECT_EQ(failures[0].member, 2);
        EXPECT_EQ(failures[0].error.kind, SongFileError::Kind::NotFound);
        EXPECT_EQ(failures[1].member, 9);
        EXPECT_EQ(failures[1].error.kind, SongFileError::Kind::CannotCreate);
        auto untouched = ReadSongFile(members[9]);
        ASSERT_TRUE(untouched);
        EXPECT_EQ(signature(untouched->settings), signature(DefaultSongSettings()));

        // The description numbers tracks from one, so member 2 appears as "Truck3-" and member 9
        // as "Truck10-", each followed by the path as the TempDir shows it.
        const std::string text = DescribePatchFailures(field, failures);
        EXPECT_NE(text.find("Truck3-" + dir.shown("missing.qor")), std::string::npos) << text;
        EXPECT_NE(text.find("Truck10-" + dir.shown("readonly.qor")), std::string::npos) << text;
    }
}
