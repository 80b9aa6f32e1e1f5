/*
 * Serves as the store the preview's viewers share: the image names of one folder, and the preview
 * session with its open database. GetImageType both filters a folder scan and names the format of
 * a file. The constructor gives the session its two error callbacks, so errors reported through
 * them end in the message dialogs. Scanning and emptying a folder both begin with ForgetImages, so
 * the old names and index are gone before the folder is read.
 */
#include "CEx_StyleDoc.h"

#include <algorithm>
#include <vector>

#include "MessageDialogs.h"
#include "SessionDatabase.h"

IMPLEMENT_DYNCREATE(CEx_StyleDoc, CDocument)

namespace {

struct ImageEnding {
  int code;
  const wchar_t* ending;
};

// In the order they are tried; the first ending that matches decides.
constexpr ImageEnding kImageEndings[] = {
    {9, L"wbmp"}, {1, L"bmp"}, {2, L"gif"}, {3, L"jpg"}, {3, L"jpeg"}, {4, L"png"},  {5, L"ico"},
    {6, L"tif"},  {6, L"tiff"}, {7, L"tga"}, {8, L"pcx"}, {10, L"wmf"}, {10, L"emf"}, {11, L"j2k"},
    {11, L"jp2"}, {12, L"j2c"}, {12, L"jpc"}, {13, L"pgx"}, {14, L"pnm"}, {14, L"pgm"}, {14, L"ppm"},
    {15, L"ras"},
};

// Calls `visit` with the name of every plain file of a folder.
template <class Visit>
void ForEachFile(const CString& folder, Visit visit) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(folder + L"\\*.*", &found);
  // A folder that is missing or cannot be read counts as one without files: the visitor is not
  // called.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // The entries "." and ".." carry the directory attribute too, so this test drops them along
    // with the sub-folders.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) visit(CString(found.cFileName));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace

CEx_StyleDoc::CEx_StyleDoc() {
  PreviewSession.ShowError = [](const CString& text) { ShowMessageRequest(EscapeMarkupText(text), kMessageError); };
  PreviewSession.ReportDatabaseError = [this](CException* e) {
    if (auto* dao = dynamic_cast<CDaoException*>(e)) {
      ReportDaoException(dao);
      return;
    }
    // Zeroed, so an exception that supplies no message leaves an empty text instead of stray
    // characters.
    wchar_t text[512] = {};
    e->GetErrorMessage(text, 512);
    PreviewSession.ShowErrorMessage(text);
  };
}

CEx_StyleDoc::~CEx_StyleDoc() = default;

BOOL CEx_StyleDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

int CEx_StyleDoc::GetImageType(const CString& name) {
  // The order of the table matters here: "photo.wbmp" also ends in "bmp". As "wbmp" is tried first
  // the answer is 9; after "bmp" it would be 1.
  for (const ImageEnding& image : kImageEndings) {
    const int length = static_cast<int>(wcslen(image.ending));
    if (name.GetLength() >= length && name.Right(length).CompareNoCase(image.ending) == 0) return image.code;
  }
  return 0;
}

void CEx_StyleDoc::ForgetImages(const CString& folder) {
  ImageFolder = folder;
  ImageNames.RemoveAll();
  // No list position equals -1, so the next LoadImageAt(0) counts as a change even if image 0 was
  // in view before.
  CurrentImageIndex = -1;
}

void CEx_StyleDoc::ScanImageFolder(const CString& folder) {
  ForgetImages(folder);
  std::vector<CString> names;
  ForEachFile(folder, [&](CString name) {
    if (GetImageType(name) == 0) return;
    name.MakeLower();
    names.push_back(name);
  });
  // The search promises no order of its own. wcscmp compares character codes, so "img10.jpg" comes
  // before "img2.jpg" because '1' is below '2'.
  std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return wcscmp(a, b) < 0; });
  for (const CString& name : names) ImageNames.Add(name);
}

void CEx_StyleDoc::LoadImageAt(int n) {
  if (n == CurrentImageIndex) return;
  CurrentImageIndex = n;
}

void CEx_StyleDoc::DeleteFolderFiles(const CString& folder) {
  ForgetImages(folder);
  // A file that cannot be deleted is passed over and the walk goes on with the next one.
  ForEachFile(folder, [&](const CString& name) { ::DeleteFileW(folder + L"\\" + name); });
}

BOOL CEx_StyleDoc::OpenDatabase(const CString& path) { return OpenSessionDatabase(PreviewSession, path); }

void CEx_StyleDoc::RefreshDatabaseViews() { RefreshSessionDatabaseViews(PreviewSession); }

void ReportDaoException(CDaoException* exception) {
  CString text;
  if (exception->GetErrorCount() > 0) {
    // Fills m_pErrorInfo with the first error of the list; the lines below read it, so this call
    // must come before them.
    exception->GetErrorInfo(0);
    text.Format(L"%s   (%d)", static_cast<LPCWSTR>(EscapeMarkupText(exception->m_pErrorInfo->m_strDescription)),
                static_cast<int>(exception->m_pErrorInfo->m_lErrorCode));
  } else {
    // Unsigned, so that the shifts bring in zeros: 0x800A0CC1 gives code 3265, facility 10 and
    // severity 1. A signed shift would make the severity -1.
    const auto code = static_cast<uint32_t>(exception->m_scode);
    text.Format(L"ERROR:CDaoException\n\nSCODE_CODE      =%d\nSCODE_FACILITY  =%d\nSCODE_SEVERITY  =%d\nResultFromScode =%d\n",
                static_cast<int>(code & 0xFFFF), static_cast<int>((code >> 16) & 0x1FFF), static_cast<int>(code >> 31),
                static_cast<int>(code));
  }
  ShowMessageRequest(text, kMessageError);
}
