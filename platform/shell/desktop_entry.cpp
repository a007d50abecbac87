/*
 * Builds and writes the two files that make a program the opener of one file type for the current
 * user: a desktop entry under applications and a shared-mime-info package under mime/packages,
 * each named after the application id. Both text builders run check first, so each refuses a bad
 * FileTypeRegistration on its own. registerFileType builds both texts before creating any folder,
 * so a registration that fails check writes nothing. refreshDesktopDatabases then runs the update
 * tools over the same data home and ignores how they end.
 */
#include "platform/shell/desktop_entry.h"

#include "platform/files/files.h"
#include "platform/shell/process.h"
#include "platform/text/cp932.h"

#include <cstdlib>
#include <system_error>

namespace platform::shell {
namespace {

std::unexpected<RegistrationError> fail(std::string message) { return std::unexpected(RegistrationError{std::move(message)}); }

// Only bytes below 0x20 and DEL count, so the bytes of multi-byte UTF-8 characters (0x80 and
// above) pass.
bool hasControl(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// Since '/' is not among the allowed bytes and a leading '.' is refused, the id joined with
// ".desktop" or ".xml" stays a plain file name inside its folder.
bool validId(std::string_view id) {
    if (id.empty() || id.size() > 64 || id.front() == '.' || id.front() == '-') return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

// Needs exactly one slash with at least one byte on each side: "text/plain" passes, while "text/",
// "/plain" and "a/b/c" fail (the last at the final find).
bool validMimeType(std::string_view t) {
    const auto slash = t.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 >= t.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (i == slash) continue;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+' ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return t.find('/', slash + 1) == std::string_view::npos;
}

// A text value of a desktop entry: backslash, tab, newline and carriage return escaped.
std::string escapeValue(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Escapes all five XML specials, so the result fits both a double-quoted attribute and element
// text.
std::string escapeXml(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// mimeType and the globs are checked apart from the loop's fields: the MIME type by its own byte
// rules, and each glob must be non-empty and hold no '/'.
std::expected<void, RegistrationError> check(const FileTypeRegistration& r) {
    if (!validId(r.applicationId)) return fail("bad application id \"" + r.applicationId + "\"");
    if (!r.executable.is_absolute()) return fail("the executable must be an absolute path: " + r.executable.string());
    for (std::string_view field : {std::string_view(r.name), std::string_view(r.comment), std::string_view(r.icon),
                                   std::string_view(r.categories), std::string_view(r.mimeComment),
                                   std::string_view(r.executable.native())}) {
        if (!platform::text::isUtf8(field)) return fail("a value is not UTF-8");
        if (hasControl(field)) return fail("a value holds control characters");
    }
    if (r.name.empty()) return fail("no name");
    if (!validMimeType(r.mimeType)) return fail("bad MIME type \"" + r.mimeType + "\"");
    if (r.globs.empty()) return fail("no file name pattern");
    for (const auto& g : r.globs)
        if (g.empty() || g.find('/') != std::string::npos || hasControl(g) || !platform::text::isUtf8(g))
            return fail("bad file name pattern \"" + g + "\"");
    return {};
}

}  // namespace

// Quotes when the argument is empty or holds any reserved byte, and inside quotes
// backslash-escapes '"', '`', '$' and '\\'. A '%' is doubled even unquoted, so "100%" gives
// "100%%". For example, "/a b/c$" becomes "/a b/c\$" in quotes.
std::string quoteExecArgument(std::string_view argument) {
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    bool needQuotes = argument.empty();
    for (char c : argument)
        if (reserved.find(c) != std::string_view::npos) needQuotes = true;
    std::string out;
    if (needQuotes) out.push_back('"');
    for (char c : argument) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (needQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) out.push_back('\\');
        out.push_back(c);
    }
    if (needQuotes) out.push_back('"');
    return out;
}

// XDG_DATA_HOME is used only when it starts with '/'; an empty or relative value falls through to
// the home folder.
fs::path xdgDataHome() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return x;
    // The home settings use too. Without any home, a folder only root may make, never one
    // below wherever the program started.
    const fs::path home = files::homeFolder();
    return (home.empty() ? fs::path("/") : home) / ".local" / "share";
}

std::expected<std::string, RegistrationError> desktopEntryText(const FileTypeRegistration& r) {
    if (auto ok = check(r); !ok) return std::unexpected(ok.error());
    std::string t = "[Desktop Entry]\nType=Application\n";
    t += "Name=" + escapeValue(r.name) + "\n";
    if (!r.comment.empty()) t += "Comment=" + escapeValue(r.comment) + "\n";
    // The opened file is its own argument: %f, never a shell command line.
    t += "Exec=" + escapeValue(quoteExecArgument(r.executable.native())) + " %f\n";
    if (!r.icon.empty()) t += "Icon=" + escapeValue(r.icon) + "\n";
    t += "Terminal=false\n";
    // Left unescaped because validMimeType allows only letters, digits, ".+-_" and one slash.
    t += "MimeType=" + r.mimeType + ";\n";
    if (!r.categories.empty()) t += "Categories=" + escapeValue(r.categories) + "\n";
    return t;
}

std::expected<std::string, RegistrationError> mimeInfoText(const FileTypeRegistration& r) {
    if (auto ok = check(r); !ok) return std::unexpected(ok.error());
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    t += "  <mime-type type=\"" + escapeXml(r.mimeType) + "\">\n";
    if (!r.mimeComment.empty()) t += "    <comment>" + escapeXml(r.mimeComment) + "</comment>\n";
    for (const auto& g : r.globs) t += "    <glob pattern=\"" + escapeXml(g) + "\"/>\n";
    t += "  </mime-type>\n</mime-info>\n";
    return t;
}

std::expected<RegisteredFiles, RegistrationError> registerFileType(const FileTypeRegistration& r, const fs::path& dataHome) {
    const auto desktop = desktopEntryText(r);
    if (!desktop) return std::unexpected(desktop.error());
    const auto mime = mimeInfoText(r);
    if (!mime) return std::unexpected(mime.error());
    // Both target paths are fixed before any write, and the same paths are returned to the caller.
    RegisteredFiles out{dataHome / "applications" / (r.applicationId + ".desktop"),
                        dataHome / "mime" / "packages" / (r.applicationId + ".xml")};
    // The desktop entry is written first; if the MIME package then fails, the desktop entry stays
    // written.
    for (const auto& [path, text] : {std::pair{out.desktopEntry, *desktop}, std::pair{out.mimeInfo, *mime}}) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return fail(path.parent_path().string() + ": " + ec.message());
        if (auto w = files::writeFileAtomic(path, text); !w) return fail(w.error().message);
    }
    return out;
}

// Each tool runs only when findProgram finds it on the absolute PATH entries. Each gets at most 60
// seconds, blocks the caller, and its result is discarded, so a missing or failing tool is silent.
void refreshDesktopDatabases(const fs::path& dataHome) {
    if (auto tool = findProgram("update-mime-database"))
        (void)runAndWait({tool->string(), {(dataHome / "mime").string()}, {}}, WhileWaiting::Block, std::chrono::seconds{60});
    if (auto tool = findProgram("update-desktop-database"))
        (void)runAndWait({tool->string(), {(dataHome / "applications").string()}, {}}, WhileWaiting::Block,
                         std::chrono::seconds{60});
}

}  // namespace platform::shell
