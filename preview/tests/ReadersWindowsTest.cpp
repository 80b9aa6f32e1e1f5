// The readers on Windows: files under names outside the ANSI code page, the
// system code page for ANSI text, minizip and zlib as built for Windows.
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CArchiveFile.h"
#include "CPsdDecoder.h"
#include "CTextFileReader.h"
#include "CZipAccess.h"
#include "DbfTable.h"

namespace preview {
namespace {

std::filesystem::path Folder() {
  // Made once, at the first call. The name mixes two alphabets: Windows-1252 has the first letter
  // but not the second, Windows-1251 the reverse.
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / L"pelmo-vorschau-\u00E4\u0416";
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

std::filesystem::path Write(const std::wstring& name, const std::string& bytes) {
  const auto path = Folder() / name;
  // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
  // before a reader opens the path.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Low byte first, as ZIP stores its numbers: 0x04034b50 in 4 bytes becomes 50 4B 03 04, which is
// "PK" and then 3, 4.
void Put(std::string& b, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) b.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A ZIP archive of stored entries, laid out by hand.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string body, directory;
  for (const auto& [name, data] : entries) {
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    // Taken before the body grows, since the directory must point at the start of this local
    // header. After "docs/a.txt" with "hello" the next offset is 30 + 10 + 5 = 45.
    const uint32_t offset = static_cast<uint32_t>(body.size());
    // The date is the upper half, counting years from 1980 (44 is 2024), and the time the lower.
    // Written low byte first, the time comes before the date, as both headers want it.
    const uint32_t dosTime = (44u << 25) | (3u << 21) | (15u << 16) | (10u << 11) | (30u << 5);  // 2024-03-15 10:30
    Put(body, 0x04034b50, 4); Put(body, 20, 2); Put(body, 0, 2); Put(body, 0, 2); Put(body, dosTime, 4);
    // The size stands twice, compressed and plain: they are equal because method 0 stores the data
    // as it is.
    Put(body, crc, 4); Put(body, static_cast<uint32_t>(data.size()), 4); Put(body, static_cast<uint32_t>(data.size()), 4);
    Put(body, static_cast<uint32_t>(name.size()), 2); Put(body, 0, 2);
    body += name + data;
    // The high byte of the first 20, the version made by, is 0 for MS-DOS, so the attributes
    // further on are DOS ones; 0x20 there is the archive bit.
    Put(directory, 0x02014b50, 4); Put(directory, 20, 2); Put(directory, 20, 2); Put(directory, 0, 2);
    Put(directory, 0, 2); Put(directory, dosTime, 4); Put(directory, crc, 4);
    Put(directory, static_cast<uint32_t>(data.size()), 4); Put(directory, static_cast<uint32_t>(data.size()), 4);
    Put(directory, static_cast<uint32_t>(name.size()), 2); Put(directory, 0, 2); Put(directory, 0, 2);
    Put(directory, 0, 2); Put(directory, 0, 2); Put(directory, 0x20, 4); Put(directory, offset, 4);
    directory += name;
  }
  std::string end;
  // The end record gives the directory's size and then its start, which is the body's size because
  // the directory follows the body directly.
  Put(end, 0x06054b50, 4); Put(end, 0, 2); Put(end, 0, 2);
  Put(end, static_cast<uint32_t>(entries.size()), 2); Put(end, static_cast<uint32_t>(entries.size()), 2);
  Put(end, static_cast<uint32_t>(directory.size()), 4); Put(end, static_cast<uint32_t>(body.size()), 4); Put(end, 0, 2);
  return body + directory + end;
}

TEST(ReadersOnWindows, TextUnderAWideNameInTheSystemCodePage) {
  // The count of 9 is needed to keep the NUL and the "y" after it; without it the string would end
  // at "x".
  CTextFileReader reader(Write(L"text-\u0416.txt", std::string("caf\xE9\r\nx\0y", 9)));
  ASSERT_TRUE(reader.IsOpen());
  std::u16string text;
  ASSERT_TRUE(reader.ReadAll(text, u"|"));
  // Only code page 1252 is sure to make E9 an é. Elsewhere the check skips five units, "caf", one
  // character and the "|". The NUL is expected as U+FFFD.
  if (GetACP() == 1252) EXPECT_EQ(text, u"caf\u00E9|x\xFFFDy");
  else EXPECT_EQ(text.substr(5), u"x\xFFFDy");
}

TEST(ReadersOnWindows, ZipFromAFileAndFromMemory) {
  const std::string bytes = StoredZip({{"docs/a.txt", "hello"}, {"b.bin", "0123456789"}});
  const std::filesystem::path path = Write(L"archive-\u0416.zip", bytes);
  ZipHandle* zip = CZipAccess::OpenArchive(&path, 0, kZipSourceFileName);
  ASSERT_NE(zip, nullptr);
  ZipItemInfo item;
  // Index -1 asks about the archive itself, and the index given back is its number of entries.
  ASSERT_EQ(CZipAccess::GetItemInfo(zip, -1, item), kZipOk);
  EXPECT_EQ(item.index, 2);
  ASSERT_EQ(CZipAccess::GetItemInfo(zip, 0, item), kZipOk);
  EXPECT_EQ(item.name, u"docs/a.txt");
  // No Unix permissions: read-only with the archive bit, as a Windows tool stores it.
  EXPECT_EQ(item.attributes, kAttrNormal | kAttrArchive | kAttrReadOnly);
  // The DOS time is local time: shown in local time it gives back 10:30 on 15 March 2024.
  FILETIME utc{static_cast<DWORD>(item.modificationTime), static_cast<DWORD>(item.modificationTime >> 32)}, local;
  SYSTEMTIME shown;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  ASSERT_TRUE(FileTimeToSystemTime(&local, &shown));
  EXPECT_EQ(shown.wYear, 2024);
  EXPECT_EQ(shown.wMonth, 3);
  EXPECT_EQ(shown.wDay, 15);
  EXPECT_EQ(shown.wHour, 10);
  EXPECT_EQ(shown.wMinute, 30);
  char buffer[16] = {};
  uint32_t written = 0;
  // The ten bytes fit in the sixteen, yet the first call answers kZipBufferFull; only the next
  // call on the same item answers kZipOk. A caller has to go on until then, taking `written` bytes
  // each time.
  EXPECT_EQ(CZipAccess::ExtractItem(zip, 1, buffer, sizeof buffer, &written), kZipBufferFull);
  EXPECT_EQ(std::string(buffer, written), "0123456789");
  EXPECT_EQ(CZipAccess::ExtractItem(zip, 1, buffer, sizeof buffer, &written), kZipOk);
  EXPECT_EQ(CZipAccess::CloseArchive(zip), kZipOk);

  ZipHandle* inMemory = CZipAccess::OpenArchive(bytes.data(), bytes.size(), kZipSourceMemory);
  ASSERT_NE(inMemory, nullptr);
  CZipAccess::CloseArchive(inMemory);

  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path), 1);
  ArchiveEntry entry;
  ASSERT_EQ(archive.GetEntry(0, entry), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.data), entry.size), "hello");
}

TEST(ReadersOnWindows, GzipAndTarUnderAWideName) {
  // A tar header of one 5-byte member, its checksum computed as tar does.
  std::string tar(1024, '\0');
  // Fields lie at fixed offsets: name 0, mode 100, size 124, time 136, checksum 148, type 156.
  // Numbers are octal text, and the rest stays zero.
  std::memcpy(&tar[0], "one.txt", 7);
  std::memcpy(&tar[100], "0000644", 7);
  std::memcpy(&tar[124], "00000000005", 11);
  std::memcpy(&tar[136], "14567000000", 11);
  tar[156] = '0';
  // The checksum counts its own field as eight spaces, so they go in before the sum, and every
  // other header field must be set by then too.
  std::memset(&tar[148], ' ', 8);
  unsigned sum = 0;
  for (int i = 0; i < 512; ++i) sum += static_cast<unsigned char>(tar[i]);
  // Six octal digits and a NUL take seven bytes, leaving the last space in place. 512 bytes of at
  // most 255 sum to 377000 octal at most, so six digits suffice.
  std::snprintf(&tar[148], 8, "%06o", sum);
  std::memcpy(&tar[512], "12345", 5);

  const auto path = Folder() / L"members-\u0416.tar.gz";
  gzFile out = gzopen_w(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  gzwrite(out, tar.data(), static_cast<unsigned>(tar.size()));
  // Closing writes out what is still buffered and the gzip trailer, so it has to come before the
  // archive is opened.
  gzclose(out);

  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path), 1);
  EXPECT_EQ(archive.GetKind(), CArchiveFile::kTarInGzip);
  EXPECT_EQ(archive.GetEntryCount(), 1);
  ArchiveEntry entry;
  ASSERT_EQ(archive.GetEntry(0, entry), 1);
  EXPECT_EQ(entry.name, u"one.txt");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.data), entry.size), "12345");
}

TEST(ReadersOnWindows, DbaseAndPhotoshopFilesUnderWideNames) {
  // The header stays all zero, its record count too, yet two rows are expected below.
  std::string dbf(32, '\0');
  std::string descriptor(32, '\0');
  std::memcpy(&descriptor[0], "NAME", 4);
  descriptor[11] = 'C';
  descriptor[16] = 3;
  // 0x0D ends the descriptors. Each record is a space, meaning not deleted, and the three
  // characters of NAME; 0x1A ends the file.
  dbf += descriptor + "\x0d abc xyz\x1a";
  DbfTable table;
  ASSERT_EQ(LoadDbfTable(Write(L"table-\u0416.dbf", dbf), table, std::make_shared<PreviewBudget>()), DbfLoad::kOk);
  ASSERT_EQ(table.RowCount(), 2u);
  EXPECT_EQ(table.CellText(1, 0), u"xyz");

  // Signature, version 1, six reserved bytes, 3 channels, height 1, width 1, depth 8 and mode 3,
  // RGB: 26 bytes, counted because of the NULs.
  std::string psd("8BPS\0\1\0\0\0\0\0\0\0\3\0\0\0\1\0\0\0\1\0\x08\0\3", 26);
  // Twelve zeros are the lengths of three empty sections, and two more mean uncompressed. The
  // channels follow one after another, so a single pixel is just its red, green and blue bytes.
  psd += std::string(12, '\0') + std::string("\0\0", 2) + "\x10\x20\x30";
  CPsdDecoder decoder;
  ASSERT_EQ(decoder.Load(Write(L"picture-\u0416.psd", psd)), kPsdOk);
  ASSERT_TRUE(decoder.HasPicture());
  EXPECT_EQ(decoder.Pixels()[0], (PsdRgb{0x10, 0x20, 0x30}));
}

}  // namespace
}  // namespace preview
