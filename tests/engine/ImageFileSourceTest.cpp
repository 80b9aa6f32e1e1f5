#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "EngineContext.h"
#include "FaultySectorSource.h"
#include "ImageFileSource.h"
#include "RecordingHost.h"
#include "SectorReader.h"
#include "ProcessTempFolder.h"

namespace {

TEST(ImageFileSourceTest, ServesAnImageAsADevice) {
  const std::vector<uint8_t> image = testsupport::FaultySectorSource::NumberedSectors(8);
  const std::string path = (testsupport::ProcessTempFolder() / "image-file-source.img").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());

  platform::ImageDeviceOpener opener;
  opener.Map(u"\\\\.\\D:", path);
  opener.Map(u"\\\\.\\PhysicalDrive0", path + ".missing");
  testsupport::RecordingHost host;
  engine::EngineContext ctx(host, opener);
  engine::ApplyDefaultRecoverySettings(ctx.RecoverySettings);

  EXPECT_EQ(engine::OpenPhysicalDrive(ctx), nullptr);
  ASSERT_NE(engine::OpenLogicalVolume(ctx, u'D'), nullptr);
  ctx.SourceDevice.SourceKind = engine::kSourceLogicalDrive;

  std::vector<uint8_t> buffer(3 * engine::kSectorSize);
  ASSERT_TRUE(engine::ReadSectors(ctx, 5, 3, buffer));
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), image.begin() + 5 * engine::kSectorSize));
  EXPECT_FALSE(engine::ReadSectors(ctx, 7, 2, buffer)) << "the last sector lies past the end of the image";
  EXPECT_EQ(engine::SeekHandle(*ctx.SourceDevice.VolumeHandle, 0, engine::SeekMethod::End),
            static_cast<int64_t>(image.size()));
  EXPECT_EQ(ctx.ReadStats.PastEndSectors.load(), 1u) << "the sector past the end is counted apart";
  EXPECT_EQ(ctx.ReadStats.UnreadableSectors.load(), 0u);

  // Cut short by another program after it was opened: the source says it
  // changed, a second handle to it too; one opened since has not.
  EXPECT_FALSE(engine::ChosenSourceChanged(ctx));
  std::unique_ptr<engine::SectorSource> another = engine::OpenChosenSourceAgain(ctx);
  ASSERT_NE(another, nullptr);
  ASSERT_EQ(::truncate(path.c_str(), 4 * engine::kSectorSize), 0);
  EXPECT_TRUE(engine::ChosenSourceChanged(ctx));
  EXPECT_TRUE(another->ChangedSinceOpened());
  ASSERT_NE(engine::OpenLogicalVolume(ctx, u'D'), nullptr);
  EXPECT_FALSE(engine::ChosenSourceChanged(ctx));
  std::remove(path.c_str());
}

// Another program changes the image after it was opened: cut short, grown, or
// written in place with its time of last write put back (`touch -r`, `rsync -t
// --inplace`), its size as it was. The source and a second handle to it say it
// changed; one opened since has not.
TEST(ImageFileSourceTest, TellsEveryChangeToTheImage) {
  struct Case {
    const char* Change;
    std::function<void(const std::string&)> Apply;
  };
  const auto rewriteInPlace = [](const std::string& path) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::vector<uint8_t> other(engine::kSectorSize, 0x5A);
    EXPECT_EQ(::pwrite(fd, other.data(), other.size(), 2 * engine::kSectorSize), static_cast<ssize_t>(other.size()));
    ::close(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  };
  const Case cases[] = {
      {"cut short", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 4 * engine::kSectorSize), 0); }},
      {"grown", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 16 * engine::kSectorSize), 0); }},
      {"rewritten in place, its time of last write put back", rewriteInPlace},
  };
  const std::string path = (testsupport::ProcessTempFolder() / "image-file-changed.img").string();
  for (const Case& change : cases) {
    SCOPED_TRACE(change.Change);
    const std::vector<uint8_t> image = testsupport::FaultySectorSource::NumberedSectors(8);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(image.data()), image.size());
    std::unique_ptr<platform::ImageFileSource> source = platform::ImageFileSource::Open(path);
    ASSERT_NE(source, nullptr);
    std::unique_ptr<engine::SectorSource> another = source->OpenAnother();
    ASSERT_NE(another, nullptr);
    // The change must come at a later tick of the clock the file system stamps
    // changes by than the image's making: whole seconds where it keeps no more.
    struct stat made {};
    ASSERT_EQ(::stat(path.c_str(), &made), 0);
    const auto laterTick = [&] {
      timespec now {};
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
      if (made.st_ctim.tv_nsec == 0) return now.tv_sec > made.st_ctim.tv_sec;
      return now.tv_sec > made.st_ctim.tv_sec ||
             (now.tv_sec == made.st_ctim.tv_sec && now.tv_nsec > made.st_ctim.tv_nsec);
    };
    for (int tries = 0; tries < 3000 && !laterTick(); ++tries) ::usleep(1000);
    ASSERT_TRUE(laterTick());
    EXPECT_FALSE(source->ChangedSinceOpened());
    change.Apply(path);
    EXPECT_TRUE(source->ChangedSinceOpened());
    EXPECT_TRUE(another->ChangedSinceOpened());
    EXPECT_FALSE(platform::ImageFileSource::Open(path)->ChangedSinceOpened());
  }
  std::remove(path.c_str());
}

}  // namespace
