// The composer's song database file (.QDX): the image read, written and read again; then the
// file read through the database as the window opens it, and searched with a key and
// conditions taken off the front of the input.
#include "composer/document/db_search.h"
#include "composer/document/song_database.h"
#include "fuzz/fuzz_input.h"

#include <cstdlib>
#include <string>

namespace {

// Answers No to the save prompt and chooses no file.
class Host final : public qor::DatabaseHost {
public:
    Answer AskYesNoCancel(const std::string&) override { return Answer::No; }
    void ShowMessage(const std::string&) override {}
    std::optional<std::filesystem::path> AskSaveName() override { return std::nullopt; }
    std::optional<std::filesystem::path> AskOpenName() override { return std::nullopt; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputFront front(data, size);
    qor::DbFindSettings find;
    find.way = front.take() & 1;
    find.item = front.take() % 4;  // 3: no field
    const std::size_t keyBytes = front.take() % (qor::kDbFindTextMax + 1);
    for (std::size_t i = 0; i < keyBytes; ++i) find.key.push_back(static_cast<char>(front.take()));
    const auto bytes = front.rest();

    if (auto records = qor::DecodeDatabase(bytes)) {
        // What was read writes back and reads again the same.
        const auto image = qor::EncodeDatabase(*records);
        auto again = qor::DecodeDatabase(image);
        if (!again || *again != *records) std::abort();
    }
    Host host;
    qor::SongDatabase database(host);
    database.Allocate();
    if (database.ReadDatabase(fuzz::writeScratchFile("FUZZ.QDX", bytes))) {
        for (int i = 0; i < database.Count(); ++i) {
            const qor::DbRecord& r = database.Record(i);
            if (r.FileName().size() > qor::kDbFileNameMax || r.Category().size() > qor::kDbCategoryMax ||
                r.Memo().size() > qor::kDbMemoMax)
                std::abort();
        }
        database.current = database.Count();
        while (database.current > 0) {
            const int found = qor::Search(database, find, qor::SearchDirection::TowardBeginning);
            if (found < 0) break;
            if (found >= database.current) std::abort();
            database.current = found;
        }
        (void)qor::Search(database, find, qor::SearchDirection::TowardEnd);
    }
    return 0;
}
