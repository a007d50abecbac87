// The composer's project file (.PRJ): the image read, written and read again; then the start-up
// load of the project named in qor.ini, with the members looked for beside the project file and
// the song windows reopened.
#include "composer/app/project.h"
#include "composer/app/qor_ini.h"
#include "fuzz/fuzz_input.h"

#include <cstdlib>
#include <string>

namespace {

// Opens nothing and asks nothing; a project read at start-up needs no more.
class Host final : public qor::ProjectHost {
public:
    std::vector<qor::CQorDoc*> OpenDocuments() override { return {}; }
    bool IsMinimised(const qor::CQorDoc&) override { return false; }
    std::string TitleOf(const qor::CQorDoc&) override { return {}; }
    Answer Ask(const std::string&) override { return Answer::No; }
    bool Save(qor::CQorDoc&) override { return true; }
    std::optional<std::filesystem::path> SaveNew(qor::CQorDoc&) override { return std::nullopt; }
    void Close(qor::CQorDoc&) override {}
    bool OpenSong(const std::filesystem::path&, bool) override { return true; }
    void ShowMessage(const std::string&) override {}
    void ShowFailure(const std::string&, const std::string&) override {}
    void SetTitle(const std::string&) override {}
};

std::uint8_t byteOf(char c) { return static_cast<std::uint8_t>(c); }

// qor.ini naming the project, and a member the seeds name with a Windows path, found beside it.
std::filesystem::path setUp() {
    const std::string ini = "[" + std::string(qor::kProjectSection) + "]\r\n" + std::string(qor::kProjectFileKey) + "=" +
                            (fuzz::scratchFolder() / "FUZZ.PRJ").string() + "\r\n";
    std::vector<std::uint8_t> bytes;
    for (char c : ini) bytes.push_back(byteOf(c));
    fuzz::writeScratchFile("MELODY.QOR", {});
    return fuzz::writeScratchFile("qor.ini", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path ini = setUp();
    if (auto project = qor::DecodeProject(fuzz::bytesOf(data, size))) {
        // What was read fits its fields, so it writes back and reads again the same.
        const auto image = qor::EncodeProject(*project);
        if (!image || qor::DecodeProject(*image) != project) std::abort();
    }
    fuzz::writeScratchFile("FUZZ.PRJ", fuzz::bytesOf(data, size));
    Host host;
    qor::ProjectSession session(host, ini);
    session.StartUp();
    for (int m = 0; m < qor::kProjectMemberCount; ++m) (void)session.GetMemberPath(m);
    return 0;
}
