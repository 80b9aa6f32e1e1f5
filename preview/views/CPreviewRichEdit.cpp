#include "CPreviewRichEdit.h"

#include "CRichEditStorageCallback.h"

#include <algorithm>
#include <cstring>

BEGIN_MESSAGE_MAP(CPreviewRichEdit, CRichEditCtrl)
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// Reads what the control asks for from the open file; the control stops at 0 bytes.
DWORD CALLBACK ReadFileForStream(DWORD_PTR cookie, LPBYTE buffer, LONG requested, LONG* pRead)
{
    DWORD read = 0;
    const BOOL ok = requested > 0 &&
                    ::ReadFile(reinterpret_cast<HANDLE>(cookie), buffer, static_cast<DWORD>(requested), &read, nullptr);
    *pRead = ok ? static_cast<LONG>(read) : 0;
    return ok || requested <= 0 ? 0 : 1;
}

// Bytes held in memory, handed out as the control asks for them.
struct MemoryStream
{
    const char* bytes;
    size_t size;
    size_t position;
};

DWORD CALLBACK ReadMemoryForStream(DWORD_PTR cookie, LPBYTE buffer, LONG requested, LONG* pRead)
{
    auto* stream = reinterpret_cast<MemoryStream*>(cookie);
    const size_t left = stream->size - stream->position;
    const size_t taken = requested > 0 ? std::min(left, static_cast<size_t>(requested)) : 0;
    std::memcpy(buffer, stream->bytes + stream->position, taken);
    stream->position += taken;
    *pRead = static_cast<LONG>(taken);
    return 0;
}

}  // namespace

CPreviewRichEdit::~CPreviewRichEdit()
{
    // A callback the control never took has no reference to end its life.
    if (m_nCallbackInstalled == 0)
        delete m_pCallback;
}

void CPreviewRichEdit::PreSubclassWindow()
{
    CRichEditCtrl::PreSubclassWindow();
    InstallCallback();
}

int CPreviewRichEdit::OnCreate(LPCREATESTRUCT lpcs)
{
    if (Default() == -1)
        return -1;
    if (m_nCallbackInstalled == 0)
        InstallCallback();
    (void)lpcs;
    return 0;
}

void CPreviewRichEdit::InstallCallback()
{
    if (m_pCallback == nullptr)
        m_pCallback = new CRichEditStorageCallback();
    // The control holds the callback's only reference once it accepts it.
    m_nCallbackInstalled = SendMessage(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(m_pCallback));
}

BOOL CPreviewRichEdit::StreamInFile(const CString& strPath)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(hFile);
    stream.pfnCallback = &ReadFileForStream;
    const long read = StreamIn(SF_RTF, stream);
    ::CloseHandle(hFile);
    return read > 0;
}

long CPreviewRichEdit::StreamInBytes(const char* pBytes, size_t size, UINT format)
{
    MemoryStream source{pBytes, size, 0};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = &ReadMemoryForStream;
    return StreamIn(format, stream);
}
