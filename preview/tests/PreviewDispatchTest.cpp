/*
 * Checks how a file's name and size lead to a viewer, and what the pane shows when there is none.
 * A name and a size give an extension, the extension finds a group with its slot and fallback, and
 * DecidePreview also asks whether the build has that slot's viewer. Where no viewer serves, a
 * bitmap, a title and a reason are chosen instead. The tables repeat the expected mapping by hand,
 * so a change to the groups has to be made here as well.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ImageFormat.h"
#include "PreviewDispatch.h"

namespace preview {
namespace {

// The previewable extensions as the results list knows them.
const char16_t* const kPreviewable[] = {
    u".bmp", u".png", u".j2k", u".jp2", u".j2c", u".jpc", u".jpg", u".jpeg", u".pcx", u".pnm", u".pgm", u".ppm",
    u".docx", u".tga", u".tif", u".tiff", u".gif", u".html", u".htm", u".qdoc", u".pdf", u".rtf", u".doc", u".xls",
    u".zip", u".cab", u".rar", u".xlsx", u".psd", u".avi", u".wmv", u".asf", u".wm", u".wma", u".wav", u".snd",
    u".au", u".aif", u".mpeg", u".mpg", u".m1v", u".mp2", u".mpa", u".mid", u".rmi", u".midi", u".dvr-ms", u".xml",
    u".wvx", u".wmx", u".asx", u".mp3", u".dat", u".ppt", u".dbf", u".mdb", u".txt", u".c", u".cpp", u".h", u".hpp",
    u".ini", u".dxf", u".largefile", u".ico", u".emf", u".mht", u".pptx"};

TEST(PreviewDispatch, EveryPreviewableExtensionHasAGroup) {
  std::set<std::u16string> distinct(std::begin(kPreviewable), std::end(kPreviewable));
  // An extension entered twice in the list would make the set smaller than 68. Adding one means
  // changing the list and this number together.
  EXPECT_EQ(distinct.size(), 68u);
  for (const char16_t* extension : kPreviewable) {
    EXPECT_EQ(IsPreviewableExtension(extension), 1);
    EXPECT_NE(FindPreviewGroup(extension), nullptr);
  }
  const std::vector<std::u16string_view> listed = PreviewableExtensions();
  // Equal sets show that neither side has an extension the other lacks. The sizes are compared
  // next because a set would hide one listed twice.
  EXPECT_EQ(std::set<std::u16string>(listed.begin(), listed.end()), distinct);
  EXPECT_EQ(listed.size(), distinct.size());
  // The match is exact: capitals, a missing dot or a trailing space all fail. Callers need the
  // lower-case form that PreviewExtensionOf gives.
  for (std::u16string_view other : {u".JPG", u"jpg", u"", u".", u".exe", u".jpg ", u".html5", u".7z"}) {
    EXPECT_EQ(IsPreviewableExtension(other), 0);
    EXPECT_EQ(FindPreviewGroup(other), nullptr);
  }
}

TEST(PreviewDispatch, GroupsSlotsAndFallbacks) {
  struct Case { std::u16string_view extension; const char* group; PreviewSlot slot; PreviewFallback fallback; };
  // Near names can part ways: .html and .htm go to different slots, and .xlsx goes to the browser
  // while .docx goes to the document viewer.
  const Case cases[] = {
      {u".jpg", "image", PreviewSlot::kImage, PreviewFallback::kWhenNotOk},
      {u".ico", "picture", PreviewSlot::kPicture, PreviewFallback::kWhenNotOk},
      {u".xlsx", "browser", PreviewSlot::kHtml, PreviewFallback::kWhenNotOk},  // workbooks go to the browser
      {u".html", "HTML page", PreviewSlot::kCustomHtml, PreviewFallback::kWhenNotOk},
      {u".htm", "browser", PreviewSlot::kHtml, PreviewFallback::kWhenNotOk},
      {u".docx", "document", PreviewSlot::kDocument, PreviewFallback::kWhenNotOk},
      {u".rar", "archive", PreviewSlot::kArchive, PreviewFallback::kWhenNotOk},
      {u".psd", "Photoshop", PreviewSlot::kPsd, PreviewFallback::kWhenNotOk},
      {u".avi", "video", PreviewSlot::kAvi, PreviewFallback::kWhenNotOk},
      {u".dvr-ms", "media", PreviewSlot::kMedia, PreviewFallback::kWhenNotOk},
      {u".pptx", "slides", PreviewSlot::kThumb, PreviewFallback::kSlidesResult},
      {u".dbf", "dBase", PreviewSlot::kDbf, PreviewFallback::kWhenNotOk},
      {u".mdb", "Access", PreviewSlot::kMdb, PreviewFallback::kAccessResult},
      {u".hpp", "source text", PreviewSlot::kDocument, PreviewFallback::kWhenNotOk},
      {u".txt", "plain text", PreviewSlot::kDocument, PreviewFallback::kWhenNotOk},
      {u".largefile", "large file", PreviewSlot::kLargeFile, PreviewFallback::kNone},
      {u".dxf", "drawing", PreviewSlot::kDxf, PreviewFallback::kWhenNotOk},
  };
  for (const Case& c : cases) {
    const PreviewGroup* group = FindPreviewGroup(c.extension);
    // Fatal, since the next lines read through the pointer.
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->name, c.group);
    EXPECT_EQ(group->slot, c.slot);
    EXPECT_EQ(group->fallback, c.fallback);
  }
}

TEST(PreviewDispatch, AViewerMissingFromTheBuildGivesNotSupported) {
  // Stands in for a build without the drawing viewer; every other slot is reported as present.
  auto allButDrawing = [](PreviewSlot slot) { return slot != PreviewSlot::kDxf; };
  const PreviewDecision drawing = DecidePreview(u".dxf", allButDrawing);
  // The extension is known, yet no group comes back. Only viewerMissing tells this case from an
  // extension that has no group at all, such as .exe below.
  EXPECT_EQ(drawing.group, nullptr);
  EXPECT_TRUE(drawing.viewerMissing);
  // The host then shows "not supported": the file is not to blame.
  EXPECT_EQ(ChooseNoPreviewBitmap({false, false, true}), kBitmapNotSupported);
  EXPECT_EQ(NoPreviewTitle(kBitmapCorrupted), u"File Corrupted");
  EXPECT_EQ(NoPreviewTitle(kBitmapNotSupported), u"Preview Not Supported");
  EXPECT_EQ(NoPreviewTitle(kBitmapNothingToPreview), u"Preview Files");

  // One missing viewer must not affect the groups of other slots.
  const PreviewDecision table = DecidePreview(u".dbf", allButDrawing);
  ASSERT_NE(table.group, nullptr);
  EXPECT_EQ(table.group->slot, PreviewSlot::kDbf);
  EXPECT_FALSE(DecidePreview(u".exe", allButDrawing).viewerMissing);
}

TEST(PreviewDispatch, NoPreviewBitmapAndLargeFiles) {
  // The flags are weighed in order: the first outranks the second, and the second outranks the
  // third. With none set the result is the corrupted bitmap, so "not supported" needs the third
  // flag alone.
  EXPECT_EQ(ChooseNoPreviewBitmap({true, true, false}), kBitmapNothingToPreview);
  EXPECT_EQ(ChooseNoPreviewBitmap({false, true, true}), kBitmapCorrupted);
  EXPECT_EQ(ChooseNoPreviewBitmap({false, false, false}), kBitmapCorrupted);
  EXPECT_EQ(ChooseNoPreviewBitmap({false, false, true}), kBitmapNotSupported);
  EXPECT_EQ(NoPreviewTitle(kBitmapCorrupted), u"File Corrupted");
  EXPECT_EQ(NoPreviewTitle(kBitmapNotSupported), u"Preview Not Supported");
  EXPECT_EQ(NoPreviewTitle(kBitmapNothingToPreview), u"Preview Files");

  // The limit itself still counts as a normal file. One byte more replaces the extension by
  // .largefile, which has a group of its own, whatever the name says.
  EXPECT_EQ(PreviewExtensionOf(u"Photo.JPG", kLargeFilePreviewBytes), u".jpg");
  EXPECT_EQ(PreviewExtensionOf(u"Photo.JPG", kLargeFilePreviewBytes + 1), u".largefile");
  // Only the part from the last dot counts, and it is put into lower case.
  EXPECT_EQ(PreviewExtensionOf(u"archive.tar.GZ", 10), u".gz");
  EXPECT_EQ(PreviewExtensionOf(u"README", 10), u"");
}

// A file no viewer takes is "not supported", and the pane says why: of a compressed
// file, that it is not unpacked; of any other kind, that it has no preview here.
TEST(PreviewDispatch, AFileOfAKindNoViewerTakesSaysWhy) {
  EXPECT_EQ(NoViewerReason(u".gz"),
            u"A compressed file is not unpacked for a preview: what it holds can be far more than the preview can hold.");
  EXPECT_EQ(NoViewerReason(u".exe"), u"This program shows no preview of .exe files.");
  // With nothing after the dot there is no kind to name, so the reason stays empty.
  EXPECT_EQ(NoViewerReason(u"."), u"");
  EXPECT_EQ(NoViewerReason(u""), u"");
}

TEST(PreviewDispatch, ImageFormatByTheEndOfTheName) {
  // Only the end of the name is compared, without regard to case and without needing a dot, so
  // "bmp" alone is a bitmap. "a.WBMP" ends in "bmp" too and must still come out as WBMP, so the
  // longer ending has to win. "mp" and the empty name are shorter than the endings and must give
  // unknown.
  const std::pair<std::u16string_view, int> cases[] = {
      {u"a.WBMP", kImageWbmp}, {u"a.bmp", kImageBmp},      {u"a.Jpeg", kImageJpeg}, {u"a.jpg", kImageJpeg},
      {u"a.tiff", kImageTiff}, {u"a.emf", kImageMetafile}, {u"a.wmf", kImageMetafile}, {u"a.jp2", kImageJp2},
      {u"a.jpc", kImageJpc},   {u"a.ppm", kImagePnm},      {u"a.ras", kImageRas},     {u"a.pcx", kImagePcx},
      {u"bmp", kImageBmp},     {u"a.txt", kImageUnknown},  {u"mp", kImageUnknown},    {u"", kImageUnknown},
  };
  for (const auto& [name, format] : cases) {
    // The name is narrowed character by character for the failure message, which is enough while
    // the names here are plain ASCII.
    EXPECT_EQ(ImageFormatOfName(name), format) << std::string(name.begin(), name.end());
  }
}

}  // namespace
}  // namespace preview
