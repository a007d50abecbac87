// The real drive backend. These machines usually have no drive: the test then says so and
// skips; the backend is still built and its failure paths run.

#include "platform/mci/cdaudio_drive.h"

#include "platform/text/cp932.h"

#include <gtest/gtest.h>

using namespace platform::mci;

// A device in a folder named in CP932 bytes (歌) was named by its bytes, "/nonexistent/��/cdrom".
TEST(CdDrive, AMissingDeviceFailsWithAReason) {
    for (const auto& [device, named] : {std::pair{"/nonexistent/cdrom", "/nonexistent/cdrom"},
                                        std::pair{"/nonexistent/\x89\xcc/cdrom", "/nonexistent/歌/cdrom"}}) {
        auto d = CdDrive::open(device);
        ASSERT_FALSE(d.has_value()) << named;
        EXPECT_TRUE(d.error().message.starts_with(std::string("cannot open CD drive ") + named)) << d.error().message;
        // libcdio's own words name the device too.
        EXPECT_TRUE(platform::text::isUtf8(d.error().message)) << d.error().message;
    }
}

TEST(CdDrive, ReadsTheDiscInTheDrive) {
    const auto drives = CdDrive::drives();
    if (drives.empty()) GTEST_SKIP() << "no CD drive on this machine (libcdio finds none): the drive backend is not exercised";
    auto d = CdDrive::open(drives.front());
    ASSERT_TRUE(d.has_value()) << d.error().message;
    const CdMediaState m = (*d)->media();
    if (!m.present) GTEST_SKIP() << "no disc in " << drives.front();
    auto toc = (*d)->toc();
    ASSERT_TRUE(toc.has_value()) << toc.error().message;
    EXPECT_GE(toc->trackCount(), 1);
    EXPECT_GT(toc->discLength(), 0);
    for (const CdTrack& t : toc->tracks()) {
        if (t.type != CdTrackType::Audio) continue;
        std::vector<std::int16_t> sector(kCdSampleFramesPerSector * 2);
        EXPECT_TRUE((*d)->readAudio(t.start, 1, sector)) << "track " << t.number;
        break;
    }
}
