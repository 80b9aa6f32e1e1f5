/*
 * Gets the bytes of pages and pictures from the program's resources, the recovered drive, and HTTP
 * through WinInet. FetchImage sorts a picture's address by its scheme and returns either bytes
 * with their budget charge or the reason there are none. HttpGet and HttpPost open a session, set
 * its time limits and only then open a request; both end in ReadBody, which holds the size limit.
 * The fetcher's mutex covers the page address and the own copy's key and path, which may be set
 * while a loader is reading.
 */
#include "HtmlFetch.h"

#include <wininet.h>

#include <algorithm>

#include "HtmlText.h"
#include "HtmlUrl.h"
#include "PageAddress.h"

namespace preview {

namespace {

// Without automatic redirects a redirect answer comes back itself, so HttpGet can hand its
// Location to the caller. Nothing fetched is written to WinInet's cache, and cookies are neither
// sent nor stored.
constexpr DWORD kNavigationFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES;
constexpr DWORD kReadChunk = 1000;

// Closes its handle on every return path. Locals are destroyed in reverse order, so a request
// declared after its session closes first. Copying is deleted because two copies would close one
// handle twice.
struct InternetHandle {
  explicit InternetHandle(HINTERNET handle) : handle(handle) {}
  ~InternetHandle() {
    if (handle != nullptr) ::InternetCloseHandle(handle);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET handle;
};

// Handles opened from a session take over its options, so this runs on the session before any
// request is opened. Each limit bounds one connect, send or receive, not the whole transfer.
void LimitTime(HINTERNET handle) {
  DWORD timeout = kFetchTimeoutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
    ::InternetSetOptionW(handle, option, &timeout, sizeof(timeout));
}

// `bytes` is the buffer's size in bytes, while the string counts characters: 50 gives 26
// characters, one more than the call is told of. A header that is missing or does not fit gives an
// empty string.
std::wstring QueryText(HINTERNET request, DWORD info, DWORD bytes) {
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  DWORD size = bytes;
  if (!::HttpQueryInfoW(request, info, text.data(), &size, nullptr)) return {};
  // On success the size comes back in bytes without the terminator: "1234" gives 8, so 4
  // characters are kept.
  text.resize(std::min<std::size_t>(size / sizeof(wchar_t), text.size()));
  return text;
}

// Reads the whole body in chunks, within the size limit; nothing when it is exceeded.
std::optional<std::vector<std::uint8_t>> ReadBody(HINTERNET request, const ReadProgress& progress) {
  // Only passed on to the progress callback as the server wrote it; the size limit below counts
  // the bytes that really arrive.
  const std::wstring length = QueryText(request, HTTP_QUERY_CONTENT_LENGTH, 50);
  std::vector<std::uint8_t> body;
  for (;;) {
    const std::size_t used = body.size();
    // The body grows by a full chunk to give the read room, then shrinks to what came, so no
    // unread bytes stay at its end.
    body.resize(used + kReadChunk);
    DWORD read = 0;
    if (!::InternetReadFile(request, body.data() + used, kReadChunk, &read)) return std::nullopt;
    body.resize(used + read);
    // A read that succeeds with no bytes is the end of the body; a failed read has already
    // returned nothing, so a broken transfer is not taken for a short one.
    if (read == 0) break;
    // Checked after each chunk, so memory passes the limit by one chunk at most. A body of exactly
    // kMaxFetchBytes is kept.
    if (body.size() > kMaxFetchBytes) return std::nullopt;
    if (progress) progress(static_cast<long long>(body.size()), length);
  }
  return body;
}


}  // namespace

// The length test comes first, so the comparison does not run past a text shorter than the prefix.
// The comparison is ordinal, so the user's language does not change which schemes match.
bool StartsWithIgnoringCase(const std::wstring& text, const wchar_t* prefix) {
  const std::size_t length = wcslen(prefix);
  return text.size() >= length && ::CompareStringOrdinal(text.c_str(), static_cast<int>(length), prefix,
                                                          static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

std::optional<std::vector<std::uint8_t>> ReadHtmlResource(const std::wstring& url) {
  const std::wstring name = url.substr(std::min<std::size_t>(6, url.size()));
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(23));
  if (found == nullptr) {
    const std::size_t slash = url.rfind(L'/');
    if (slash != std::wstring::npos) found = ::FindResourceW(module, url.substr(slash + 1).c_str(), MAKEINTRESOURCEW(23));
  }
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = ::LoadResource(module, found);
  const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(loaded));
  if (bytes == nullptr) return std::nullopt;
  // Copied, because the locked bytes belong to the module and are not freed here.
  return std::vector<std::uint8_t>(bytes, bytes + ::SizeofResource(module, found));
}

std::u16string ImageKeyOfUrl(std::u16string_view url) {
  if (!IsRecoveredUrl(url)) return std::u16string(url);
  // File names match as the file systems match them: by the system's upper case.
  std::u16string upper(url.size(), u'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, reinterpret_cast<const wchar_t*>(url.data()),
                                     static_cast<int>(url.size()), reinterpret_cast<wchar_t*>(upper.data()),
                                     static_cast<int>(upper.size()), nullptr, nullptr, 0);
  // When the mapping fails, the address serves as its own key, matching only the same spelling.
  if (length <= 0) return std::u16string(url);
  upper.resize(static_cast<std::size_t>(length));
  return upper;
}

// Accepts a letter, ":", "\" and at least one more character: "C:\a" passes, while "C:\", a
// relative path and "\\server\a" are refused before anything is opened.
std::optional<LocalFileBytes> ReadPreviewCopy(const std::wstring& path, const std::shared_ptr<PreviewBudget>& budget) {
  // The preview writes its copies into a folder of a drive, never onto a share.
  const bool drivePath = path.size() > 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                         path[1] == L':' && path[2] == L'\\';
  if (!drivePath) return std::nullopt;
  // Sharing everything lets the open succeed while another handle to the copy is writing, and lets
  // the copy be deleted meanwhile.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // From here to CloseHandle there is no early return, since the file handle has no owner that
  // would close it.
  std::optional<LocalFileBytes> result;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= kMaxFetchBytes) {
    LocalFileBytes read;
    // Charged before the buffer is made, so a refused file costs no memory.
    read.charge = BudgetCharge(budget, static_cast<std::uint64_t>(size.QuadPart));
    if (read.charge) {
      read.bytes.resize(static_cast<std::size_t>(size.QuadPart));
      DWORD done = 0;
      // An empty file succeeds without a read. For others a short read counts as failure, so a
      // partly read copy is not passed on as whole. The size limit keeps the cast to DWORD exact.
      if (read.bytes.empty() ||
          (::ReadFile(file, read.bytes.data(), static_cast<DWORD>(read.bytes.size()), &done, nullptr) &&
           done == read.bytes.size()))
        result = std::move(read);
    }
  }
  ::CloseHandle(file);
  return result;
}

RecoveredFileBytes ReadRecoveredUrl(const std::wstring& url, RecoveredDriveFiles* drive,
                                    const std::shared_ptr<PreviewBudget>& budget, const std::atomic<bool>& abandon) {
  const std::u16string address(url.begin(), url.end());
  // Read as an address of its own: the one decision of what it names.
  const PageAddress file = DecidePageAddress(address, address);
  RecoveredFileBytes read;
  // The address's own reason comes before the missing drive: a refused address reports why it was
  // refused even when `drive` is null.
  if (file.leftOut != LeftOutReason::kNone) {
    read.leftOut = file.leftOut;
    return read;
  }
  if (drive == nullptr) {
    read.leftOut = LeftOutReason::kNotFound;
    return read;
  }
  return drive->Read(file.names, budget, abandon);
}

std::optional<FetchedBytes> HttpGet(const std::wstring& url, const std::wstring& referer, const ReadProgress& progress) {
  // Connects directly, without a proxy, whereas HttpPost uses the system's configured proxy
  // settings.
  InternetHandle internet(::InternetOpenW(L"Dorvik Browser", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (internet.handle == nullptr) return std::nullopt;
  LimitTime(internet.handle);
  const std::wstring headers = referer.empty() ? std::wstring() : L"Referer: " + referer;
  // A length of -1 tells WinInet to count the header text itself; with no referer both text and
  // length are absent.
  InternetHandle request(::InternetOpenUrlW(internet.handle, url.c_str(), headers.empty() ? nullptr : headers.c_str(),
                                            headers.empty() ? 0 : static_cast<DWORD>(-1), kNavigationFlags, 0));
  if (request.handle == nullptr) return std::nullopt;
  FetchedBytes fetched;
  // Filled only when the answer carries a Location, which is how callers tell a redirect from a
  // page. The body is still read, and if that fails the Location is dropped too.
  fetched.location = QueryText(request.handle, HTTP_QUERY_LOCATION, 4096);
  auto body = ReadBody(request.handle, progress);
  if (!body) return std::nullopt;
  fetched.bytes = std::move(*body);
  return fetched;
}

std::optional<std::vector<std::uint8_t>> HttpPost(const std::wstring& url, const std::string& body,
                                                  const ReadProgress& progress) {
  // Only a web address is posted to; "host:port" gives the port to connect to.
  std::wstring host(256, L'\0'), path(2048, L'\0'), extra(2048, L'\0');
  // Each length goes in as its buffer's size and comes back as the part's character count, so the
  // strings are cut to it afterwards. A part too long for its buffer makes the call fail, and
  // nothing is posted.
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host.data();
  parts.dwHostNameLength = static_cast<DWORD>(host.size());
  parts.lpszUrlPath = path.data();
  parts.dwUrlPathLength = static_cast<DWORD>(path.size());
  parts.lpszExtraInfo = extra.data();
  parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
  if (!::InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
  host.resize(parts.dwHostNameLength);
  path.resize(parts.dwUrlPathLength);
  extra.resize(parts.dwExtraInfoLength);
  if (host.empty()) return std::nullopt;
  const std::wstring object = path.empty() ? L"/" + extra : path + extra;

  InternetHandle internet(::InternetOpenW(L"Dorvik Browser", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (internet.handle == nullptr) return std::nullopt;
  LimitTime(internet.handle);
  InternetHandle connection(::InternetConnectW(internet.handle, host.c_str(), parts.nPort, nullptr, nullptr,
                                               INTERNET_SERVICE_HTTP, 0, 1));
  if (connection.handle == nullptr) return std::nullopt;
  const wchar_t* accept[] = {L"*/*", nullptr};
  // Unlike HttpGet, this leaves redirects to WinInet, so the bytes returned are those of the
  // answer it ends on.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  // The port alone does not turn on encryption; without this flag an https address would be spoken
  // to in plain HTTP.
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  InternetHandle request(::HttpOpenRequestW(connection.handle, L"POST", object.c_str(), nullptr, nullptr, accept, flags, 1));
  if (request.handle == nullptr) return std::nullopt;
  const wchar_t* contentType = L"Content-Type: application/x-www-form-urlencoded";
  // The call takes a non-const pointer, hence the cast. The body's length is passed in bytes, so
  // it needs no terminator.
  if (!::HttpSendRequestW(request.handle, contentType, static_cast<DWORD>(-1), const_cast<char*>(body.data()),
                          static_cast<DWORD>(body.size())))
    return std::nullopt;
  return ReadBody(request.handle, progress);
}

std::wstring AnsiToWide(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  // The first call only counts the characters and the second writes them. With the length given,
  // zero bytes inside the text are converted too and no terminator is added.
  const int needed = ::MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(needed, 0)), L'\0');
  if (needed > 0) ::MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), needed);
  return wide;
}

// Tries the recovered drive, then resources, then the web, and refuses the rest. A result has an
// image only when `leftOut` is kNone.
PictureFetch BrowserPictureFetcher::FetchImage(const std::u16string& url16, const std::shared_ptr<PreviewBudget>& budget,
                                               const std::atomic<bool>& abandon) {
  const std::wstring url(url16.begin(), url16.end());
  PictureFetch result;
  if (IsRecoveredUrl(url16)) {
    std::wstring ownCopy;
    {
      // The path is copied out and the lock released before any file is read, so a slow read does
      // not hold up SetOwnCopy or SetPageUrl.
      std::lock_guard<std::mutex> lock(mutex_);
      if (!ownKey_.empty() && ImageKeyOfUrl(url16) == ownKey_) ownCopy = ownCopy_;
    }
    if (!ownCopy.empty()) {
      // Once the key matches, the copy's result is final: the drive is not tried after it.
      auto copy = ReadPreviewCopy(ownCopy, budget);
      result.leftOut = copy ? LeftOutReason::kNone : LeftOutReason::kPastPageShare;
      if (copy) result.image = FetchedImageBytes{std::move(copy->bytes), std::move(copy->charge)};
      return result;
    }
    RecoveredFileBytes read = ReadRecoveredUrl(url, drive_.get(), budget, abandon);
    result.leftOut = read.leftOut;
    if (read.leftOut == LeftOutReason::kNone) result.image = FetchedImageBytes{std::move(read.bytes), std::move(read.charge)};
    return result;
  }
  if (StartsWithIgnoringCase(url, L"res://")) return ChargedPicture(ReadHtmlResource(url), budget, LeftOutReason::kNotFound);
  if (StartsWithIgnoringCase(url, L"http://") || StartsWithIgnoringCase(url, L"https://")) {
    std::optional<std::vector<std::uint8_t>> bytes;
    std::wstring referer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only a page from the web tells the next server where the user came from.
      if (StartsWithIgnoringCase(pageUrl_, L"http://") || StartsWithIgnoringCase(pageUrl_, L"https://")) referer = pageUrl_;
    }
    // A web picture's length is known once it is read (within the fetch limit).
    auto fetched = HttpGet(url, referer, nullptr);
    // A redirect is not followed for pictures; its bytes are dropped and the picture counts as
    // left out from the web.
    if (fetched && fetched->location.empty()) bytes = std::move(fetched->bytes);
    return ChargedPicture(std::move(bytes), budget, LeftOutReason::kWeb);
  }
  // No path a page wrote is opened, whatever its form.
  result.leftOut = LeftOutReason::kElsewhere;
  return result;
}

// `whyNone` is used only when there are no bytes; bytes the budget refuses are dropped with
// kPastPageShare instead.
PictureFetch ChargedPicture(std::optional<std::vector<std::uint8_t>> bytes, const std::shared_ptr<PreviewBudget>& budget,
                            LeftOutReason whyNone) {
  PictureFetch result;
  result.leftOut = whyNone;
  if (!bytes) return result;
  BudgetCharge charge(budget, bytes->size());
  if (!charge) {
    result.leftOut = LeftOutReason::kPastPageShare;
    return result;
  }
  result.leftOut = LeftOutReason::kNone;
  // The charge travels with the bytes it stands for, so the two stay together in the image.
  result.image = FetchedImageBytes{std::move(*bytes), std::move(charge)};
  return result;
}

// Key and path change under one lock, so FetchImage cannot pair a new key with the old path. An
// empty address gives an empty key, which matches no picture.
void BrowserPictureFetcher::SetOwnCopy(const std::u16string& address, const std::wstring& copyPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  ownKey_ = ImageKeyOfUrl(address);
  ownCopy_ = copyPath;
}

// Applies to fetches that take the lock after this; one already past it keeps the earlier page as
// its referer.
void BrowserPictureFetcher::SetPageUrl(const std::wstring& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  pageUrl_ = url;
}

}  // namespace preview
