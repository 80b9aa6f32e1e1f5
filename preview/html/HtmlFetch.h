#pragma once
// Where the browser's pages and images come from: resources of the program
// ("res://"), files of the drive being recovered as the program's results hold them
// ("recovered:///", PageAddress.h), and, for a page browsed from the web, HTTP
// through WinInet with time limits on connecting, sending and receiving. No path a
// page wrote is opened: a recovered page shows only what was recovered.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CMiniBrowserCallbacks.h"
#include "PreviewBudget.h"
#include "RecoveredDriveFiles.h"

namespace preview {

// Pages and images larger than this are not read.
constexpr std::size_t kMaxFetchBytes = 32u * 1024 * 1024;
constexpr DWORD kFetchTimeoutMs = 15000;

using ReadProgress = std::function<void(long long bytesSoFar, const std::wstring& contentLength)>;

struct FetchedBytes {
  std::vector<std::uint8_t> bytes;
  std::wstring location;  // a redirect's Location header, when the server sent one
};

bool StartsWithIgnoringCase(const std::wstring& text, const wchar_t* prefix);

// A resource of type RT_HTML of this program named by the text after "res://", or by
// the text after the last "/"; nothing when neither exists.
std::optional<std::vector<std::uint8_t>> ReadHtmlResource(const std::wstring& url);

// The key of the file an image address names, so that one file spelled in many
// ways is one image: a file of the drive being recovered by its recovered:///
// address in the system's upper case (names match as the file systems match them);
// other addresses are their own key.
std::u16string ImageKeyOfUrl(std::u16string_view url);

// The bytes of a file the preview itself wrote (the page's temporary copy), charged
// to `budget` before they are read; nothing for one missing, above the size limit,
// or one the budget cannot take. Never a path a page wrote.
struct LocalFileBytes {
  std::vector<std::uint8_t> bytes;
  BudgetCharge charge;
};
std::optional<LocalFileBytes> ReadPreviewCopy(const std::wstring& path, const std::shared_ptr<PreviewBudget>& budget);

// A picture's bytes read whole (a resource, a web picture), charged to `budget`;
// none: nothing was read, and why.
PictureFetch ChargedPicture(std::optional<std::vector<std::uint8_t>> bytes, const std::shared_ptr<PreviewBudget>& budget,
                            LeftOutReason whyNone);

// One GET through WinInet, redirects not followed (their Location is returned).
// `referer` empty: no Referer header.
std::optional<FetchedBytes> HttpGet(const std::wstring& url, const std::wstring& referer, const ReadProgress& progress);

// A form POST of an url-encoded body to an http:// or https:// address (any other
// is refused); the response bytes, or nothing.
std::optional<std::vector<std::uint8_t>> HttpPost(const std::wstring& url, const std::string& body,
                                                  const ReadProgress& progress);

// Reads a browser's pictures for its image store's loaders: files of the drive
// being recovered through the program's results (RecoveredDriveFiles), resources,
// and, for a page browsed from the web, HTTP with that page as the Referer. Holds
// nothing of the browser's window, so a loader may finish a read after the browser
// is gone.
class BrowserPictureFetcher : public HtmlPictureFetcher {
 public:
  explicit BrowserPictureFetcher(std::shared_ptr<RecoveredDriveFiles> drive) : drive_(std::move(drive)) {}
  PictureFetch FetchImage(const std::u16string& url, const std::shared_ptr<PreviewBudget>& budget,
                          const std::atomic<bool>& abandon) override;
  // The address of the page shown, whose pictures are read now.
  void SetPageUrl(const std::wstring& url);
  // The recovered file the browser was opened on is read from its temporary copy.
  void SetOwnCopy(const std::u16string& address, const std::wstring& copyPath);

 private:
  const std::shared_ptr<RecoveredDriveFiles> drive_;
  std::mutex mutex_;
  std::wstring pageUrl_;
  std::u16string ownKey_;
  std::wstring ownCopy_;
};

// The bytes of the file of the drive being recovered at a recovered:/// address,
// through `drive` (none: not found), or why not.
RecoveredFileBytes ReadRecoveredUrl(const std::wstring& url, RecoveredDriveFiles* drive,
                                    const std::shared_ptr<PreviewBudget>& budget, const std::atomic<bool>& abandon);

// Bytes in the system's ANSI code page as UTF-16.
std::wstring AnsiToWide(const std::vector<std::uint8_t>& bytes);

}  // namespace preview
