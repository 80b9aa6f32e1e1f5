#include "CHtmlResourceLoader.h"

#include "HtmlFetch.h"

namespace preview {

namespace {

std::optional<std::vector<std::uint8_t>> Resource(std::u16string_view url) {
  const std::wstring wide(url.begin(), url.end());
  if (!StartsWithIgnoringCase(wide, L"res://")) return std::nullopt;
  return ReadHtmlResource(wide);
}

// Pictures from the program's resources alone.
class ResourcePictureFetcher : public HtmlPictureFetcher {
 public:
  PictureFetch FetchImage(const std::u16string& url, const std::shared_ptr<PreviewBudget>& budget,
                          const std::atomic<bool>&) override {
    return ChargedPicture(Resource(url), budget, LeftOutReason::kNotFound);
  }
};

}  // namespace

std::optional<std::u16string> CHtmlResourceLoader::FetchPage(std::u16string_view url) {
  auto bytes = Resource(url);
  if (!bytes) return std::nullopt;
  // Each pair of bytes makes one UTF-16 unit, low byte first, so 0x41 0x00 becomes u'A'. The
  // division drops an odd last byte: 5 bytes give 2 units.
  std::u16string page(bytes->size() / 2, u'\0');
  for (std::size_t i = 0; i < page.size(); ++i)
    page[i] = static_cast<char16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
  return page;
}

std::shared_ptr<HtmlPictureFetcher> CHtmlResourceLoader::PictureFetcher() {
  // The fetcher has no state of its own, so one instance serves all callers.
  static const auto fetcher = std::make_shared<ResourcePictureFetcher>();
  return fetcher;
}

CHtmlResourceLoader& DefaultHtmlResourceLoader() {
  static CHtmlResourceLoader loader;
  return loader;
}

}  // namespace preview
