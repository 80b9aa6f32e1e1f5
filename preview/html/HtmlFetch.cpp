#include "HtmlFetch.h"

#include <wininet.h>

#include <algorithm>

#include "HtmlText.h"
#include "HtmlUrl.h"

namespace preview {

namespace {

constexpr DWORD kNavigationFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES;
constexpr DWORD kReadChunk = 1000;

struct InternetHandle {
  explicit InternetHandle(HINTERNET handle) : handle(handle) {}
  ~InternetHandle() {
    if (handle != nullptr) ::InternetCloseHandle(handle);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET handle;
};

void LimitTime(HINTERNET handle) {
  DWORD timeout = kFetchTimeoutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
    ::InternetSetOptionW(handle, option, &timeout, sizeof(timeout));
}

std::wstring QueryText(HINTERNET request, DWORD info, DWORD bytes) {
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  DWORD size = bytes;
  if (!::HttpQueryInfoW(request, info, text.data(), &size, nullptr)) return {};
  text.resize(std::min<std::size_t>(size / sizeof(wchar_t), text.size()));
  return text;
}

// Reads the whole body in chunks, within the size limit; nothing when it is exceeded.
std::optional<std::vector<std::uint8_t>> ReadBody(HINTERNET request, const ReadProgress& progress) {
  const std::wstring length = QueryText(request, HTTP_QUERY_CONTENT_LENGTH, 50);
  std::vector<std::uint8_t> body;
  for (;;) {
    const std::size_t used = body.size();
    body.resize(used + kReadChunk);
    DWORD read = 0;
    if (!::InternetReadFile(request, body.data() + used, kReadChunk, &read)) return std::nullopt;
    body.resize(used + read);
    if (read == 0) break;
    if (body.size() > kMaxFetchBytes) return std::nullopt;
    if (progress) progress(static_cast<long long>(body.size()), length);
  }
  return body;
}

std::u16string_view View16(const std::wstring& text) {
  return {reinterpret_cast<const char16_t*>(text.c_str()), text.size()};
}

// A drive whose files are local: not a network drive, and not a letter defined as a
// share's path (as "subst X: \\server\share" makes).
bool IsLocalDrive(wchar_t letter) {
  const wchar_t root[] = {letter, L':', L'\\', L'\0'};
  switch (::GetDriveTypeW(root)) {
    case DRIVE_FIXED: case DRIVE_REMOVABLE: case DRIVE_CDROM: case DRIVE_RAMDISK: break;
    default: return false;
  }
  const wchar_t device[] = {letter, L':', L'\0'};
  wchar_t target[1024] = {};
  if (::QueryDosDeviceW(device, target, 1024) == 0) return true;
  const std::wstring name(target);
  for (const wchar_t* share : {L"\\??\\UNC\\", L"\\Device\\Mup", L"\\Device\\LanmanRedirector", L"\\Device\\WebDav"})
    if (StartsWithIgnoringCase(name, share)) return false;
  return true;
}

// True when a component of the path is "dosdevices" (in any case).
bool LeadsThroughDosDevices(const std::wstring& path) {
  constexpr std::wstring_view kFolder = L"dosdevices";
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path.size();
    if (end - start == kFolder.size() &&
        ::CompareStringOrdinal(path.c_str() + start, static_cast<int>(kFolder.size()), kFolder.data(),
                               static_cast<int>(kFolder.size()), TRUE) == CSTR_EQUAL)
      return true;
    start = end + 1;
  }
  return false;
}

// The path of an opened file as the system resolved it (links followed), with the
// "\\?\" of its long form taken off; empty when the system does not say.
std::wstring FinalPathOf(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
      return path;
    }
    path.resize(length + 1);
  }
  return {};
}

}  // namespace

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
  return std::vector<std::uint8_t>(bytes, bytes + ::SizeofResource(module, found));
}

std::optional<std::wstring> ResolvedDrivePathOfUrl(const std::wstring& url) {
  const std::optional<std::u16string> named = DrivePathOfFileUrl(View16(url));
  if (!named) return std::nullopt;
  const std::wstring path(named->begin(), named->end());
  // Resolving is done on the text alone: ".." and doubled separators fold away, and a
  // device name ("C:\\x\\COM1") comes back as a device path, which is refused.
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {  // a longer path: asked again with the room it needs
    full.resize(length);
    length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return std::nullopt;
  full.resize(length);
  if (!IsFullDrivePath(View16(full)) || LeadsThroughDosDevices(full)) return std::nullopt;
  return full;
}

std::u16string ImageKeyOfUrl(std::u16string_view url) {
  if (!HtmlStartsWithIgnoringCase(url, u"file://")) return std::u16string(url);
  const std::optional<std::wstring> path = ResolvedDrivePathOfUrl(std::wstring(url.begin(), url.end()));
  if (!path) return std::u16string(url);
  // File names match as the file systems match them: by the system's upper case.
  std::wstring upper(path->size(), L'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path->c_str(),
                                     static_cast<int>(path->size()), upper.data(), static_cast<int>(upper.size()),
                                     nullptr, nullptr, 0);
  if (length <= 0) return std::u16string(url);
  upper.resize(static_cast<std::size_t>(length));
  return u"file://" + std::u16string(upper.begin(), upper.end());
}

bool LocalDriveCache::IsLocal(wchar_t letter) {
  const wchar_t upper = letter >= L'a' && letter <= L'z' ? static_cast<wchar_t>(letter - 32) : letter;
  if (upper < L'A' || upper > L'Z') return false;
  std::lock_guard<std::mutex> lock(mutex_);
  signed char& answer = answers_[static_cast<std::size_t>(upper - L'A')];
  if (answer == 0) answer = IsLocalDrive(upper) ? 1 : -1;
  return answer > 0;
}

std::optional<std::wstring> LocalFileOfUrl(const std::wstring& url, LocalDriveCache* drives) {
  std::optional<std::wstring> path = ResolvedDrivePathOfUrl(url);
  if (!path) return std::nullopt;
  const wchar_t letter = (*path)[0];
  if (!(drives != nullptr ? drives->IsLocal(letter) : IsLocalDrive(letter))) return std::nullopt;
  return path;
}

std::optional<LocalFileBytes> ReadLocalFileUrl(const std::wstring& url, LocalDriveCache* drives,
                                               const std::shared_ptr<PreviewBudget>& budget) {
  const std::optional<std::wstring> path = LocalFileOfUrl(url, drives);
  if (!path) return std::nullopt;
  HANDLE file = ::CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<LocalFileBytes> result;
  LARGE_INTEGER size{};
  if (!LeadsThroughDosDevices(FinalPathOf(file)) && ::GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= kMaxFetchBytes) {
    LocalFileBytes read;
    read.charge = BudgetCharge(budget, static_cast<std::uint64_t>(size.QuadPart));
    if (read.charge) {
      read.bytes.resize(static_cast<std::size_t>(size.QuadPart));
      DWORD done = 0;
      if (read.bytes.empty() ||
          (::ReadFile(file, read.bytes.data(), static_cast<DWORD>(read.bytes.size()), &done, nullptr) &&
           done == read.bytes.size()))
        result = std::move(read);
    }
  }
  ::CloseHandle(file);
  return result;
}

std::optional<FetchedBytes> HttpGet(const std::wstring& url, const std::wstring& referer, const ReadProgress& progress) {
  InternetHandle internet(::InternetOpenW(L"Dorvik Browser", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (internet.handle == nullptr) return std::nullopt;
  LimitTime(internet.handle);
  const std::wstring headers = referer.empty() ? std::wstring() : L"Referer: " + referer;
  InternetHandle request(::InternetOpenUrlW(internet.handle, url.c_str(), headers.empty() ? nullptr : headers.c_str(),
                                            headers.empty() ? 0 : static_cast<DWORD>(-1), kNavigationFlags, 0));
  if (request.handle == nullptr) return std::nullopt;
  FetchedBytes fetched;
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
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  InternetHandle request(::HttpOpenRequestW(connection.handle, L"POST", object.c_str(), nullptr, nullptr, accept, flags, 1));
  if (request.handle == nullptr) return std::nullopt;
  const wchar_t* contentType = L"Content-Type: application/x-www-form-urlencoded";
  if (!::HttpSendRequestW(request.handle, contentType, static_cast<DWORD>(-1), const_cast<char*>(body.data()),
                          static_cast<DWORD>(body.size())))
    return std::nullopt;
  return ReadBody(request.handle, progress);
}

std::wstring AnsiToWide(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  const int needed = ::MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(needed, 0)), L'\0');
  if (needed > 0) ::MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), needed);
  return wide;
}

std::optional<FetchedImageBytes> BrowserPictureFetcher::FetchImage(const std::u16string& url16,
                                                                   const std::shared_ptr<PreviewBudget>& budget) {
  const std::wstring url(url16.begin(), url16.end());
  if (StartsWithIgnoringCase(url, L"file://")) {
    if (neighbourCopy_) {
      if (const std::optional<std::wstring> relative = PathInPageFolder(url)) {
        const std::optional<std::wstring> copy = neighbourCopy_(*relative);
        if (!copy) return std::nullopt;
        auto file = ReadLocalFileUrl(L"file://" + *copy, drives_.get(), budget);
        if (!file) return std::nullopt;
        return FetchedImageBytes{std::move(file->bytes), std::move(file->charge)};
      }
    }
    auto file = ReadLocalFileUrl(url, drives_.get(), budget);
    if (!file) return std::nullopt;
    return FetchedImageBytes{std::move(file->bytes), std::move(file->charge)};
  }
  std::optional<std::vector<std::uint8_t>> bytes;
  if (StartsWithIgnoringCase(url, L"res://")) {
    bytes = ReadHtmlResource(url);
  } else if (StartsWithIgnoringCase(url, L"http://") || StartsWithIgnoringCase(url, L"https://")) {
    std::wstring referer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only a page from the web tells the next server where the user came from.
      if (StartsWithIgnoringCase(pageUrl_, L"http://") || StartsWithIgnoringCase(pageUrl_, L"https://")) referer = pageUrl_;
    }
    // A web picture's length is known once it is read (within the fetch limit).
    auto fetched = HttpGet(url, referer, nullptr);
    if (fetched && fetched->location.empty()) bytes = std::move(fetched->bytes);
  }
  if (!bytes) return std::nullopt;
  BudgetCharge charge(budget, bytes->size());
  if (!charge) return std::nullopt;
  return FetchedImageBytes{std::move(*bytes), std::move(charge)};
}

std::optional<std::wstring> BrowserPictureFetcher::PathInPageFolder(const std::wstring& url) {
  std::wstring page;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    page = pageUrl_;
  }
  if (!StartsWithIgnoringCase(page, L"file://")) return std::nullopt;
  const std::optional<std::wstring> pagePath = ResolvedDrivePathOfUrl(page);
  const std::optional<std::wstring> path = ResolvedDrivePathOfUrl(url);
  if (!pagePath || !path) return std::nullopt;
  const std::size_t slash = pagePath->rfind(L'\\');
  if (slash == std::wstring::npos) return std::nullopt;
  const std::wstring folder = pagePath->substr(0, slash + 1);
  // Folded by the resolving: a ".." that climbs out of the folder is not in it.
  if (path->size() <= folder.size() || !StartsWithIgnoringCase(*path, folder.c_str())) return std::nullopt;
  return path->substr(folder.size());
}

void BrowserPictureFetcher::SetPageUrl(const std::wstring& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  pageUrl_ = url;
}

}  // namespace preview
