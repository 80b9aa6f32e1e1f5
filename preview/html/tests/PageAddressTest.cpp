// What an address of a recovered page names: a file of the drive being recovered,
// or nothing the preview may open, and why.
#include "PageAddress.h"

#include "HtmlEntities.h"
#include "HtmlUrl.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace preview {
namespace {

constexpr std::u16string_view kPage = u"recovered:///D:/Docs/Holiday/page.html";

std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

struct AddressCase {
  std::u16string written;
  std::u16string url;  // empty: left out for `reason`
  LeftOutReason reason = LeftOutReason::kNone;
};

TEST(PageAddressTest, EverySpellingNamesAFileOfTheDriveBeingRecoveredOrIsLeftOutWithItsReason) {
  const std::vector<AddressCase> cases = {
      // Beside the page and below it, escaped as browsers save pages.
      {u"1.jpg", u"recovered:///D:/Docs/Holiday/1.jpg"},
      {u"./1.jpg", u"recovered:///D:/Docs/Holiday/1.jpg"},
      {u"  1.jpg\t", u"recovered:///D:/Docs/Holiday/1.jpg"},
      {u"1\n.jpg", u"recovered:///D:/Docs/Holiday/1.jpg"},
      {u"1.jpg.", u"recovered:///D:/Docs/Holiday/1.jpg"},
      {u"1.jpg?v=2#top", u"recovered:///D:/Docs/Holiday/1.jpg"},
      {u"Holiday%20album_files/caf%C3%A9.jpg", u"recovered:///D:/Docs/Holiday/Holiday album_files/caf\u00E9.jpg"},
      {u"Holiday album_files//2.JPG", u"recovered:///D:/Docs/Holiday/Holiday album_files/2.JPG"},
      {u"#top", u"recovered:///D:/Docs/Holiday/page.html"},
      // Climbing: folder by folder, never above the drive's root, however spelled.
      {u"../canary.jpg", u"recovered:///D:/Docs/canary.jpg"},
      {u"../../canary.jpg", u"recovered:///D:/canary.jpg"},
      {u"../../../../../canary.jpg", u"recovered:///D:/canary.jpg"},
      {u"..\\..\\canary.jpg", u"recovered:///D:/canary.jpg"},
      {u"%2e%2e%2f%2e%2e%2fcanary.jpg", u"recovered:///D:/canary.jpg"},
      {u"..%5C..%5C..%5Ccanary.jpg", u"recovered:///D:/canary.jpg"},
      {u"esc_files%5c..%5c..%5c..%5ccanary.jpg", u"recovered:///D:/canary.jpg"},
      {u"/canary.jpg", u"recovered:///D:/canary.jpg"},
      {u"\\Docs\\x.jpg", u"recovered:///D:/Docs/x.jpg"},
      // Escapes are read once: what a second reading would make is a name of its own.
      {u"%252e%252e/x.jpg", u"recovered:///D:/Docs/Holiday/%252e%252e/x.jpg"},
      // The drive's own letter is the drive being recovered, never the live one.
      {u"file:///D:/canary.jpg", u"recovered:///D:/canary.jpg"},
      {u"file:///d:/Docs/../canary.jpg", u"recovered:///D:/canary.jpg"},
      {u"FILE://LOCALHOST/D:/Docs/x.jpg", u"recovered:///D:/Docs/x.jpg"},
      {u"file://D:\\Docs\\x.jpg", u"recovered:///D:/Docs/x.jpg"},
      {u"file:///D|/Docs/x.jpg", u"recovered:///D:/Docs/x.jpg"},
      {u"d:\\Docs\\x.jpg", u"recovered:///D:/Docs/x.jpg"},
      {u"recovered:///D:/x.jpg", u"recovered:///D:/x.jpg"},
      // Other drives of this computer, shares and devices.
      {u"file:///C:/canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"file:///c:/users/canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"C:\\canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"C:canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"file:///Z:/tmp/canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"file://localhost/Z:/root/canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"recovered:///C:/x.jpg", u"", LeftOutReason::kElsewhere},
      {u"\\\\server\\share\\canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"//server/share/canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"file://server/share/canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"file:////server/share/canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"file://\\\\server\\share\\canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"\\\\?\\C:\\canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"\\\\?\\UNC\\server\\share\\canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"\\\\.\\PhysicalDrive0", u"", LeftOutReason::kElsewhere},
      {u"\\??\\C:\\canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"file:///?\?/UNC/server/share/canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"file://\\\\?\\UNC\\server\\share\\canary.jpg", u"", LeftOutReason::kElsewhere},
      // The web, and addresses of no file.
      {u"http://example.com/canary.jpg", u"", LeftOutReason::kWeb},
      {u"HTTPS://example.com/canary.jpg", u"", LeftOutReason::kWeb},
      {u"javascript:alert(1)", u"", LeftOutReason::kNoFile},
      {u"data:image/png;base64,AAAA", u"", LeftOutReason::kNoFile},
      {u"", u"", LeftOutReason::kNoFile},
      {u"canary%00.jpg", u"", LeftOutReason::kNoFile},
      {u"canary%0A.jpg", u"", LeftOutReason::kNoFile},
      {u"canary%2", u"", LeftOutReason::kNoFile},
      {u"canary%G0.jpg", u"", LeftOutReason::kNoFile},
      {u"%C0%AE%C0%AE/canary.jpg", u"", LeftOutReason::kNoFile},  // overlong dots
      {u"%E0%80%AE%E0%80%AE/canary.jpg", u"", LeftOutReason::kNoFile},
      {u"%ED%A0%80.jpg", u"", LeftOutReason::kNoFile},  // a lone surrogate
      {u"%FF.jpg", u"", LeftOutReason::kNoFile},
      // The root is a folder, no file.
      {u"../../..", u"", LeftOutReason::kNotFound},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(Narrow(c.written));
    const PageAddress address = DecidePageAddress(c.written, kPage);
    EXPECT_EQ(address.leftOut, c.reason);
    EXPECT_EQ(Narrow(address.url), Narrow(c.url));
    // A file's address, read again as an address of its own, is the same file.
    if (!c.url.empty()) {
      const PageAddress again = DecidePageAddress(address.url, address.url);
      EXPECT_EQ(again.url, address.url);
      EXPECT_EQ(again.names, address.names);
    }
  }
}

// An attribute means what a browser reads in it: its character references read
// once, then the address decided as any other.
TEST(PageAddressTest, AnAttributesCharacterReferencesAreReadOnceBeforeItsAddressIsDecided) {
  const std::vector<AddressCase> cases = {
      {u"&#46;&#46;/canary.jpg", u"recovered:///D:/Docs/canary.jpg"},
      {u"&#46;&#46;&#47;&#46;&#46;&#47;&#46;&#46;&#47;&#46;&#46;&#47;canary.jpg", u"recovered:///D:/canary.jpg"},
      {u"&#x2E;&#X2e;&#x2F;canary.jpg", u"recovered:///D:/Docs/canary.jpg"},
      {u"&#46&#46/canary.jpg", u"recovered:///D:/Docs/canary.jpg"},  // no ";": still read
      {u"&period;&period;&sol;canary.jpg", u"recovered:///D:/Docs/canary.jpg"},
      {u"&#46;&#46;&bsol;&#46;&#46;&bsol;x.jpg", u"recovered:///D:/x.jpg"},
      {u"Holiday&#32;album_files/a&amp;b.jpg", u"recovered:///D:/Docs/Holiday/Holiday album_files/a&b.jpg"},
      // Read once: what a second reading would make is a name of its own.
      {u"&amp;period;&amp;period;/x.jpg", u"recovered:///D:/Docs/Holiday/&period;&period;/x.jpg"},
      {u"&amp;#46;&amp;#46;/x.jpg", u"recovered:///D:/Docs/Holiday/&"},  // "#" begins its fragment
      {u"a&copy=1.jpg", u"recovered:///D:/Docs/Holiday/a&copy=1.jpg"},
      // A reference spells what the characters would: the same decisions.
      {u"&#104;ttp://example.com/canary.jpg", u"", LeftOutReason::kWeb},
      {u"&#67;&#58;&#92;canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"&#92;&#92;server&#92;share&#92;canary.jpg", u"", LeftOutReason::kElsewhere},
      {u"canary&#0;.jpg", u"recovered:///D:/Docs/Holiday/canary\uFFFD.jpg"},
      {u"canary&#10;.jpg", u"recovered:///D:/Docs/Holiday/canary.jpg"},  // a line break is dropped, as written
      {u"canary&#1;.jpg", u"", LeftOutReason::kNoFile},
      {u"canary&#x85;.jpg", u"recovered:///D:/Docs/Holiday/canary\u2026.jpg"},  // Windows-1252's
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(Narrow(c.written));
    const ResourceUrl resource = ResolveResourceUrl(c.written, kPage, PageOrigin::RecoveredFile);
    EXPECT_EQ(resource.leftOut, c.reason);
    EXPECT_EQ(resource.mayFetch, c.url.size() > 0);
    if (!c.url.empty()) EXPECT_EQ(Narrow(resource.url), Narrow(c.url));
  }
  EXPECT_EQ(DecodeHtmlAttributeValue(u"&#128512;&#x110000;&#xD800;&unknown;&lt"), u"\U0001F600\uFFFD\uFFFD&unknown;&lt");
}

TEST(PageAddressTest, APageOfADriveWithoutALetterHasNoDriveAddressOfItsOwn) {
  constexpr std::u16string_view page = u"recovered:///Docs/page.html";
  EXPECT_EQ(DecidePageAddress(u"../x.jpg", page).url, u"recovered:///x.jpg");
  EXPECT_EQ(DecidePageAddress(u"file:///D:/x.jpg", page).leftOut, LeftOutReason::kElsewhere);
  // A page whose place is not known lies in the root.
  EXPECT_EQ(DecidePageAddress(u"a/b.jpg", u"").url, u"recovered:///a/b.jpg");
  EXPECT_EQ((DecidePageAddress(u"a/b.jpg", u"").names), (std::vector<std::u16string>{u"a", u"b.jpg"}));
}

TEST(PageAddressTest, PathsBeyondTheLimitsNameNoFile) {
  std::u16string deep;
  for (std::size_t i = 0; i <= kMostAddressNames; ++i) deep += u"d/";
  EXPECT_EQ(DecidePageAddress(deep + u"x.jpg", u"").leftOut, LeftOutReason::kNoFile);
  EXPECT_EQ(DecidePageAddress(std::u16string(kMostAddressLength + 1, u'a'), u"").leftOut, LeftOutReason::kNoFile);
}

TEST(PageAddressTest, TheSummaryCountsThePicturesLeftOutByTheirReasons) {
  std::array<int, static_cast<std::size_t>(LeftOutReason::kCount)> counts{};
  EXPECT_EQ(LeftOutSummary(counts), u"");
  counts[static_cast<std::size_t>(LeftOutReason::kElsewhere)] = 12;
  counts[static_cast<std::size_t>(LeftOutReason::kNotFound)] = 1;
  EXPECT_EQ(LeftOutSummary(counts),
            u"Pictures left out: 12 not on the drive being recovered, 1 not found by the scan.");
  // A decoder that could not be had says nothing of the picture.
  counts[static_cast<std::size_t>(LeftOutReason::kNoDecoder)] = 2;
  EXPECT_EQ(LeftOutSummary(counts),
            u"Pictures left out: 12 not on the drive being recovered, 1 not found by the scan, 2 not decoded, as the "
            u"preview could not start a decoder.");
}

}  // namespace
}  // namespace preview
