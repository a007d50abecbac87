/*
 * Converts project data to and from the fixed-layout project file and runs the project session
 * over a ProjectHost. EncodeProject and DecodeProject move ProjectData into and out of the
 * 9,442-byte image at fixed offsets. The helpers around them turn UTF-8 text and filesystem paths
 * into CP932 field bytes and check that those fit. ProjectSession keeps open_, path_, data_ and
 * entryCount_ together. The new, open and close commands and LeaveForExit first leave the current
 * project with SaveModifiedMembers, which records the open windows, and then SaveProject. Only
 * after both succeed do they change the path and load or clear the data. The project path is kept
 * under the ini file's project key, which StartUp reads back.
 */
#include "composer/app/project.h"

#include "composer/app/qor_ini.h"
#include "composer/document/file_names.h"
#include "composer/document/little_endian.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace qor {

namespace text = platform::text;

namespace {

// Only the title must convert to UTF-8. Path fields accept any bytes.
enum class FieldText { Cp932, AnyBytes };

// A field's text: up to its terminator, and never past maxBytes (cut on a character boundary).
// A path field may hold any bytes: a name on disk that is no CP932 text is kept as it stands.
std::optional<std::string> readField(std::span<const std::uint8_t> field, std::size_t maxBytes, FieldText kind) {
    const auto* begin = reinterpret_cast<const char*>(field.data());
    std::string_view s(begin, field.size());
    // find gives npos when the field has no NUL, and min then keeps the whole field. A 260-byte
    // path field with no terminator keeps 260 bytes and is cut to 259 on the next line.
    s = s.substr(0, std::min(s.find('\0'), s.size()));
    if (s.size() > maxBytes) s = text::truncate(s, maxBytes);
    // The conversion only validates. Its result is dropped, and the returned string stays in CP932
    // bytes.
    if (kind == FieldText::Cp932 && !text::cp932ToUtf8(s, text::Conversion::Strict)) return std::nullopt;
    return std::string(s);
}

// out is zero-filled and each limit is below its field width (259 of 260, 40 of 42), so at least
// one zero byte always follows the copied text as its terminator.
bool writeField(std::vector<std::uint8_t>& out, std::size_t offset, std::string_view s, std::size_t maxBytes) {
    if (s.size() > maxBytes) return false;
    std::memcpy(out.data() + offset, s.data(), s.size());
    return true;
}

bool canRead(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

std::filesystem::path pathOf(std::string_view cp932) {
    return cp932.empty() ? std::filesystem::path() : NativePath(cp932);
}

std::string fill(std::string_view pattern, const std::string& value) {
    std::string s(pattern);
    s.replace(s.find("%s"), 2, value);
    return s;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeProject(const ProjectData& data) {
    // Starting from all zeros leaves unused members, entries past the list and the gaps between
    // fields as zero bytes.
    std::vector<std::uint8_t> out(kProjectFileSize, 0);
    for (std::size_t i = 0; i < data.members.size(); ++i)
        if (!writeField(out, i * kProjectPathField, data.members[i], kProjectPathMax)) return std::nullopt;
    for (std::size_t i = 0; i < data.entries.size(); ++i) {
        const std::size_t at = kProjectEntriesOffset + i * kTrackEntrySize;
        if (!writeField(out, at, data.entries[i].path, kProjectPathMax)) return std::nullopt;
        // The u16 flag sits right after the 260-byte path of each 262-byte entry. It is written
        // for every entry, including empty ones, whose flag is 0 by default.
        put16(out.data() + at + kProjectPathField, data.entries[i].flag);
    }
    if (!writeField(out, kProjectTitleOffset, data.title, kProjectTitleMax)) return std::nullopt;
    return out;
}

std::optional<ProjectData> DecodeProject(std::span<const std::uint8_t> bytes) {
    // Only the exact image size is accepted; a shorter or longer file is refused.
    if (bytes.size() != kProjectFileSize) return std::nullopt;
    ProjectData data;
    for (std::size_t i = 0; i < data.members.size(); ++i) {
        auto member = readField(bytes.subspan(i * kProjectPathField, kProjectPathField), kProjectPathMax, FieldText::AnyBytes);
        if (!member) return std::nullopt;
        data.members[i] = std::move(*member);
    }
    for (std::size_t i = 0; i < data.entries.size(); ++i) {
        const auto entry = bytes.subspan(kProjectEntriesOffset + i * kTrackEntrySize, kTrackEntrySize);
        auto path = readField(entry.first(kProjectPathField), kProjectPathMax, FieldText::AnyBytes);
        if (!path) return std::nullopt;
        // Entries after the first empty path keep their defaults (empty path, flag 0). Anything
        // stored there in the file is dropped.
        if (path->empty()) break;  // the end of the list; what follows is not read
        data.entries[i] = {std::move(*path), get16(entry.data() + kProjectPathField)};
    }
    // The title field is 42 bytes wide but is cut to 40 bytes.
    auto title = readField(bytes.subspan(kProjectTitleOffset, kProjectTitleField), kProjectTitleMax, FieldText::Cp932);
    if (!title) return std::nullopt;
    data.title = std::move(*title);
    return data;
}

bool ProjectFieldFits(std::string_view bytes, std::size_t maxBytes) {
    return bytes.size() <= maxBytes && bytes.find('\0') == std::string_view::npos;
}

std::optional<std::string> ProjectFieldBytes(std::string_view utf8, std::size_t maxBytes) {
    auto bytes = text::utf8ToCp932(utf8, text::Conversion::Strict);
    if (!bytes || !ProjectFieldFits(*bytes, maxBytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> ProjectPathBytes(const std::filesystem::path& path) {
    auto bytes = StoredPath(path);
    // A path longer than 259 bytes, or one containing a NUL, could not be read back from a field,
    // so it is refused.
    if (!bytes || bytes->size() > kProjectPathMax || bytes->find('\0') != std::string::npos) return std::nullopt;
    return bytes;
}

std::size_t GetFileNameOffset(std::string_view cp932) {
    std::size_t last = std::string_view::npos;
    // Both separators are checked and the later one wins, so mixed Windows and POSIX paths split
    // correctly. For example, "C:\SONG/A.QOR" gives 8, and "A.QOR" with no separator gives 0.
    for (char separator : {'\\', '/'}) {
        const std::size_t at = text::findLastSeparator(cp932, separator);
        if (at != std::string_view::npos && (last == std::string_view::npos || at > last)) last = at;
    }
    return last == std::string_view::npos ? 0 : last + 1;
}

std::filesystem::path MakePathBeside(const std::filesystem::path& reference, std::string_view cp932) {
    const std::filesystem::path folder = reference.parent_path();
    // A name in CP932 bytes on disk is that file; otherwise the name's UTF-8 form.
    const std::string prefix = folder.empty() ? std::string() : folder.native() + "/";
    return folder / text::entryOnDisk(prefix, cp932.substr(GetFileNameOffset(cp932)));
}

std::optional<std::filesystem::path> FileExistsBeside(const std::filesystem::path& reference, std::string_view cp932) {
    const std::string_view name = cp932.substr(GetFileNameOffset(cp932));
    // A path ending in a separator, or an empty path, has no name to look for.
    if (name.empty()) return std::nullopt;
    // By the name's own bytes: its UTF-8 form would misread some (ﾃｽ, c3 bd, also reads "ý").
    auto found = platform::files::findCaseInsensitive(reference.parent_path(), name);
    // A match must also be a regular, readable file.
    if (!found || !canRead(*found)) return std::nullopt;
    return found;
}

std::string ProjectWindowTitle(const std::filesystem::path& projectPath, std::string_view titleUtf8) {
    std::string title = "キルネ";
    if (projectPath.empty()) return title;
    // The project file's name is shown, not its folder.
    title += " - " + text::nameForDisplay(projectPath.filename().native());
    if (!titleUtf8.empty()) title += " <" + std::string(titleUtf8) + ">";
    return title;
}

void SortTrackEntries(std::span<TrackEntry> entries) {
    // Worked example: flags [0,1,0,1] for A,B,C,D become B,D,A,C.
    std::stable_partition(entries.begin(), entries.end(), [](const TrackEntry& e) { return e.flag == 1; });
}

// --- the session -------------------------------------------------------------------------------

std::filesystem::path ProjectSession::GetMemberPath(int member) const {
    // An index outside 0..15 returns an empty path, the same as an empty member.
    if (member < 0 || member >= kProjectMemberCount) return {};
    return pathOf(data_.members[static_cast<std::size_t>(member)]);
}

std::string ProjectSession::GetProjectTitle() const { return text::toUtf8(data_.title); }

void ProjectSession::clear() {
    open_ = false;
    path_.clear();
    // The ini key is left untouched; callers that need it emptied call writeProjectKey themselves.
    data_ = {};
    entryCount_ = 0;
}

void ProjectSession::StartUp() {
    clear();
    const std::string raw = platform::profile::readProfileString(ini_, kProjectSection, kProjectFileKey, "");
    if (!raw.empty()) {
        // An empty key means no project. A longer key is cut to 259 bytes before it becomes a
        // path.
        path_ = NativePath(text::truncate(raw, kProjectPathMax));
        // On failure LoadProject has already cleared the session, so the title becomes plain
        // "キルネ".
        if (LoadProject()) {
            open_ = true;
            OpenTrackFiles();
        }
    }
    UpdateTitle();
}

void ProjectSession::ClearTrackEntries() {
    entryCount_ = 0;
    data_.entries = {};
}

void ProjectSession::AddTrackEntry(const std::filesystem::path& path, bool minimised) {
    if (!open_ || entryCount_ >= kTrackEntryCount || path.empty()) return;
    auto bytes = ProjectPathBytes(path);
    if (!bytes) return;  // such a window is not reopened
    // entryCount_ rises only for accepted paths, so refused windows leave no gaps in the list.
    data_.entries[static_cast<std::size_t>(entryCount_++)] = {std::move(*bytes), static_cast<std::uint16_t>(minimised ? 1 : 0)};
}

bool ProjectSession::SaveModifiedMembers() {
    // The list is taken once, before any document is closed.
    const std::vector<CQorDoc*> docs = host_.OpenDocuments();
    // A song part that plays or feeds the humming tool refuses before anything is asked.
    for (CQorDoc* doc : docs)
        if (!doc->CanCloseFrame()) return false;
    // The window list is rebuilt from scratch each time a project is left.
    ClearTrackEntries();
    for (CQorDoc* doc : docs) {
        const bool minimised = host_.IsMinimised(*doc);
        if (!doc->IsModified()) {
            // An unmodified song part with no lines is closed without being recorded.
            if (doc->GetLineCount() > 0) AddTrackEntry(doc->GetPathName(), minimised);
        } else if (!doc->GetPathName().empty()) {
            const std::filesystem::path path = doc->GetPathName();
            const auto answer = host_.Ask(fill("%sは変更されています。\n内容を保存しますか？", PathShown(path)));
            if (answer == ProjectHost::Answer::Cancel) return false;
            // A save that fails keeps the song part open and stops, as a cancel does.
            if (answer == ProjectHost::Answer::Yes && !host_.Save(*doc)) return false;
            // The window is recorded even after a "No", pointing at the file as last saved.
            AddTrackEntry(path, minimised);
        } else {
            // A new song part answered "No" is closed and not recorded.
            const auto answer = host_.Ask(fill("%sは新規作成です。内容を保存しますか？", host_.TitleOf(*doc)));
            if (answer == ProjectHost::Answer::Cancel) return false;
            if (answer == ProjectHost::Answer::Yes) {
                auto saved = host_.SaveNew(*doc);
                if (!saved) return false;
                AddTrackEntry(*saved, minimised);
            }
        }
        // Each song part is closed right after its question. A later cancel leaves the earlier
        // ones closed, and their entries stay in data_ unsaved.
        host_.Close(*doc);
    }
    // Minimised windows come first when the project is reopened.
    if (entryCount_ > 0) SortTrackEntries(std::span(data_.entries).first(static_cast<std::size_t>(entryCount_)));
    return true;
}

std::optional<ProjectData> ProjectSession::readProjectFile(const std::filesystem::path& path) {
    // Reading one byte past the file size lets an oversized file be caught instead of being
    // silently cut.
    auto bytes = platform::files::readWholeFile(path, kProjectFileSize + 1);
    std::optional<ProjectData> loaded;
    if (bytes) loaded = DecodeProject(*bytes);
    if (!loaded) {
        // Only a failed read that was not for size counts as missing. A too-large or undecodable
        // file is reported as broken.
        const bool missing = !bytes && bytes.error().kind != platform::files::FileError::Kind::TooLarge;
        host_.ShowMessage(fill(missing ? "プロジェクトファイル\n%sは存在しません。" : "プロジェクトファイル\n%sは壊れています。",
                               PathShown(path)));
    }
    return loaded;
}

bool ProjectSession::LoadProject() {
    std::optional<ProjectData> loaded;
    // An empty project path fails without any message.
    if (!path_.empty()) loaded = readProjectFile(path_);
    if (!loaded) {
        clear();
        return false;
    }
    for (std::string& member : loaded->members) {
        // Empty members and members readable where stored are kept as they are.
        if (member.empty() || canRead(pathOf(member))) continue;
        // A project moved with its members, or written on another machine, finds them beside it.
        if (auto beside = FileExistsBeside(path_, member)) {
            if (auto bytesBeside = ProjectPathBytes(*beside)) {
                member = std::move(*bytesBeside);
                continue;
            }
        }
        // A member found nowhere only draws a message. It stays as stored, and loading goes on.
        host_.ShowMessage(fill("プロジェクトメンバーファイル\n%sは存在しません。", PathShown(pathOf(member))));
    }
    data_ = std::move(*loaded);
    // Entries read from the file stay in data_ for OpenTrackFiles. entryCount_ counts only entries
    // recorded since, by AddTrackEntry.
    entryCount_ = 0;
    return true;
}

void ProjectSession::writeProjectKey(std::string_view cp932) {
    auto r = platform::profile::writeProfileString(ini_, kProjectSection, kProjectFileKey, cp932);
    // A failed key write is shown but not returned, so SaveProject still reports success after the
    // file itself was written.
    if (!r) host_.ShowFailure(DescribeProfileError(r.error()) + "\n" + PathShown(ini_), r.error().message);
}

bool ProjectSession::SaveProject() {
    if (!open_) {
        writeProjectKey("");
        return true;
    }
    auto bytes = EncodeProject(data_);
    // The key is computed before writing, so a path that cannot be stored stops the save before
    // the file changes.
    const auto key = ProjectPathBytes(path_);
    // The old file and the old key stay when it fails; the command that left the project stops.
    if (!bytes || !key) {
        host_.ShowMessage(std::string(kMessageProjectSaveFailed));
        return false;
    }
    if (auto written = platform::files::writeFileAtomic(path_, *bytes); !written) {
        host_.ShowFailure(std::string(kMessageProjectSaveFailed), written.error().message);
        return false;
    }
    // The key is written only after the file, so it never names a file that failed to write.
    writeProjectKey(*key);
    return true;
}

void ProjectSession::OpenTrackFiles() {
    for (const TrackEntry& e : data_.entries) {
        if (e.path.empty()) break;
        // A flag of 1 reopens the window minimised; any other value reopens it normally.
        host_.OpenSong(pathOf(e.path), e.flag == 1);
    }
}

void ProjectSession::UpdateTitle() { host_.SetTitle(ProjectWindowTitle(path_, GetProjectTitle())); }

bool ProjectSession::acceptPath(const std::filesystem::path& path) {
    if (ProjectPathBytes(path)) return true;
    host_.ShowMessage(fill("%s\nこのファイル名はプロジェクトに使えません。", PathShown(path)));
    return false;
}

bool ProjectSession::LeaveForExit() { return SaveModifiedMembers() && SaveProject(); }

void ProjectSession::NewProject(const std::filesystem::path& path) {
    // The path is checked before anything is left. On any failure the current project stays open.
    // The new project's file is not written until a later SaveProject.
    if (!acceptPath(path) || !SaveModifiedMembers() || !SaveProject()) return;
    clear();
    open_ = true;
    path_ = path;
    UpdateTitle();
}

void ProjectSession::OpenProject(const std::filesystem::path& path) {
    // Byte-for-byte comparison: the same path chosen again does nothing. A differently spelled
    // path to the same file counts as another project.
    if (path.native() == path_.native()) return;
    // A file that is no project is refused before the current project is left.
    if (!acceptPath(path) || !readProjectFile(path) || !SaveModifiedMembers() || !SaveProject()) return;
    path_ = path;
    if (!LoadProject()) {
        // No project is open now: the next start opens none either.
        writeProjectKey("");
        UpdateTitle();
        return;
    }
    open_ = true;
    OpenTrackFiles();
    UpdateTitle();
}

void ProjectSession::CloseProject() {
    if (!SaveModifiedMembers() || !SaveProject()) return;
    clear();
    // Emptying the key makes the next start open no project.
    writeProjectKey("");
    UpdateTitle();
}

bool ProjectSession::SetMembersAndTitle(const std::array<std::string, kProjectMemberCount>& members,
                                        const std::string& title) {
    std::array<std::string, kProjectMemberCount> bytes;
    // Every member is converted before anything is set, so a single failure changes nothing.
    for (std::size_t i = 0; i < members.size(); ++i) {
        auto member = ProjectFieldBytes(members[i], kProjectPathMax);
        if (!member) return false;
        bytes[i] = std::move(*member);
    }
    const auto titleBytes = ProjectFieldBytes(title, kProjectTitleMax);
    return titleBytes && SetMemberBytesAndTitle(bytes, *titleBytes);
}

bool ProjectSession::SetMemberBytesAndTitle(const std::array<std::string, kProjectMemberCount>& members,
                                            const std::string& titleBytes) {
    // Working on a copy leaves data_ untouched when a later field fails.
    ProjectData next = data_;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!ProjectFieldFits(members[i], kProjectPathMax)) return false;
        next.members[i] = members[i];
    }
    if (!ProjectFieldFits(titleBytes, kProjectTitleMax)) return false;
    next.title = titleBytes;
    data_ = std::move(next);
    UpdateTitle();
    return true;
}

// The guards run in order: no project, no member, then a failed open.
void ProjectSession::OpenMemberFile(int member) {
    if (!open_) {
        host_.ShowMessage(std::string(kMessageNoProject));
        return;
    }
    const std::filesystem::path path = GetMemberPath(member);
    if (path.empty()) {
        host_.ShowMessage(std::string(kMessageNoMember));
        return;
    }
    if (!host_.OpenSong(path, false)) host_.ShowMessage(fill("%s\nファイルを開けません。", PathShown(path)));
}

}  // namespace qor
