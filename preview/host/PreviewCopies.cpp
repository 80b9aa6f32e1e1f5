#include "PreviewCopies.h"

#include <cwctype>

namespace {

constexpr wchar_t kCopyPrefix[] = L"tmp";
constexpr int kCopyPrefixLength = 3;

// "tmp", the copy's number, a dot and an extension.
bool IsPreviewCopyName(const CString& name)
{
    if (name.Left(kCopyPrefixLength).CompareNoCase(kCopyPrefix) != 0)
        return false;
    int at = kCopyPrefixLength;
    while (at < name.GetLength() && std::iswdigit(name[at]))
        ++at;
    return at > kCopyPrefixLength && at + 1 < name.GetLength() && name[at] == L'.' &&
           name.Find(L'.', at + 1) < 0;
}

// A folder's full path in its long form with one closing backslash, so that the
// short and long names of one folder, or names with "." and "..", compare equal.
CString CanonicalFolder(const CString& folder)
{
    wchar_t full[MAX_PATH + 1] = {};
    const DWORD fullLength = ::GetFullPathNameW(folder, MAX_PATH + 1, full, nullptr);
    if (fullLength == 0 || fullLength > MAX_PATH)
        return CString();
    wchar_t longForm[MAX_PATH + 1] = {};
    const DWORD longLength = ::GetLongPathNameW(full, longForm, MAX_PATH + 1);
    CString canonical = longLength != 0 && longLength <= MAX_PATH ? CString(longForm) : CString(full);
    if (canonical.Right(1) != L"\\")
        canonical += L'\\';
    return canonical;
}

}  // namespace

CString PreviewCopyName(int number, const CString& extension)
{
    CString name;
    name.Format(L"%s%d.%s", kCopyPrefix, number, extension.GetString());
    return name;
}

bool IsPreviewCopy(const CString& path)
{
    wchar_t full[MAX_PATH + 1] = {};
    LPWSTR namePart = nullptr;
    const DWORD length = ::GetFullPathNameW(path, MAX_PATH + 1, full, &namePart);
    if (length == 0 || length > MAX_PATH || namePart == nullptr || !IsPreviewCopyName(namePart))
        return false;
    // A link under a copy's name could lead anywhere, the source included.
    const DWORD attributes = ::GetFileAttributesW(full);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    *namePart = L'\0';
    wchar_t temp[MAX_PATH + 2] = {};
    const DWORD tempLength = ::GetTempPathW(MAX_PATH + 1, temp);
    if (tempLength == 0 || tempLength > MAX_PATH + 1)
        return false;
    const CString folder = CanonicalFolder(full);
    return !folder.IsEmpty() && folder.CompareNoCase(CanonicalFolder(temp)) == 0;
}
