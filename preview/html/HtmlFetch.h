#pragma once
// Where the browser's pages and images come from: resources of the program
// ("res://"), local files ("file://" and a drive path; network shares are refused,
// since opening one would send the user's credentials to its server), and HTTP
// through WinInet with time limits on connecting, sending and receiving.

#include <windows.h>

#include <cstdint>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CMiniBrowserCallbacks.h"
#include "PreviewBudget.h"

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

// The path a "file://" address names as the system resolves it, or nothing. The
// address must have the form of a full drive path (DrivePathOfFileUrl); the path is
// resolved on its text alone (GetFullPathNameW: "." and ".." fold away, doubled
// separators and trailing dots go), must keep that form, and must not lead through a
// folder named "dosdevices": under Wine every drive letter, the network namespace
// (dosdevices/unc/host/share) among them, lies in the prefix's "dosdevices" folder,
// which a path on Z: (the Unix root) reaches. Asks no disk, so that the parser may
// call it for every picture of a page.
std::optional<std::wstring> ResolvedDrivePathOfUrl(const std::wstring& url);

// The key of the file an image address names (the resolved path, its letters in the
// system's upper case), so that one file spelled in many ways is one image; other
// addresses are their own key.
std::u16string ImageKeyOfUrl(std::u16string_view url);

// Answers, once per drive letter, whether a drive's files are local: not a network
// drive, and not a letter defined as a share's path (as "subst X: \\server\share"
// makes). One browser keeps one, so that a page of many pictures asks the system
// once per drive. Safe to share between threads.
class LocalDriveCache {
 public:
  bool IsLocal(wchar_t letter);

 private:
  std::mutex mutex_;
  std::array<signed char, 26> answers_{};  // 0 not asked, 1 local, -1 not
};

// The one answer to "may a page read this file": the resolved path of a file on a
// local drive named by a "file://" address (ResolvedDrivePathOfUrl, then the drive
// must be local), or nothing. Nothing is opened to answer.
std::optional<std::wstring> LocalFileOfUrl(const std::wstring& url, LocalDriveCache* drives = nullptr);

// The bytes of the local file named by a "file://" address (LocalFileOfUrl), charged
// to `budget` before they are read; nothing for any other address, a
// missing file, one above the size limit or one the budget cannot take. The file's
// opened form is checked again (GetFinalPathNameByHandleW), so that a link cannot
// lead a permitted path into a "dosdevices" folder.
struct LocalFileBytes {
  std::vector<std::uint8_t> bytes;
  BudgetCharge charge;
};
std::optional<LocalFileBytes> ReadLocalFileUrl(const std::wstring& url, LocalDriveCache* drives,
                                               const std::shared_ptr<PreviewBudget>& budget);

// One GET through WinInet, redirects not followed (their Location is returned).
// `referer` empty: no Referer header.
std::optional<FetchedBytes> HttpGet(const std::wstring& url, const std::wstring& referer, const ReadProgress& progress);

// A form POST of an url-encoded body to an http:// or https:// address (any other
// is refused); the response bytes, or nothing.
std::optional<std::vector<std::uint8_t>> HttpPost(const std::wstring& url, const std::string& body,
                                                  const ReadProgress& progress);

// Reads a browser's pictures for its image store's loaders: local files through the
// answers of the drives' cache it shares with the browser, resources, and, for a
// page from the web, HTTP with that page as the Referer. A recovered page is shown
// from its temporary copy: what it names in its own folder is, where the host can
// copy it (`neighbourCopy`), the recovered file of that name, not what the
// temporary folder holds. Holds nothing of the browser's window, so a loader may
// finish a read after the browser is gone.
class BrowserPictureFetcher : public HtmlPictureFetcher {
 public:
  using NeighbourCopy = std::function<std::optional<std::wstring>(const std::wstring& relativePath)>;
  explicit BrowserPictureFetcher(std::shared_ptr<LocalDriveCache> drives, NeighbourCopy neighbourCopy = {})
      : drives_(std::move(drives)), neighbourCopy_(std::move(neighbourCopy)) {}
  std::optional<FetchedImageBytes> FetchImage(const std::u16string& url,
                                              const std::shared_ptr<PreviewBudget>& budget) override;
  // The address of the page shown, whose pictures are read now.
  void SetPageUrl(const std::wstring& url);

 private:
  // The file the address names in the page's own folder, relative to it; nothing for
  // any other address.
  std::optional<std::wstring> PathInPageFolder(const std::wstring& url);

  const std::shared_ptr<LocalDriveCache> drives_;
  const NeighbourCopy neighbourCopy_;
  std::mutex mutex_;
  std::wstring pageUrl_;
};

// Bytes in the system's ANSI code page as UTF-16.
std::wstring AnsiToWide(const std::vector<std::uint8_t>& bytes);

}  // namespace preview
