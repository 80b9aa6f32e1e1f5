/*
 * Lists the members of a RAR archive through functions looked up in unrar.dll. The constructor
 * loads the library and the destructor frees it; both work on m_hLibrary, and ListEntries fails at
 * once while that is null. ListEntries opens the archive in list mode, then alternates between
 * reading a header and skipping that member's data until a read or a skip fails or the gate says
 * stop, and closes the archive at the end.
 */
#include "CUnrarLibrary.h"
#include "ViewerText.h"
#include "ViewerWindows.h"

#include "DosTime.h"
#include "UnrarListing.h"

#include <memory>

namespace {

using OpenFn = HANDLE(WINAPI*)(preview::RAROpenArchiveDataEx*);
using CloseFn = int(WINAPI*)(HANDLE);
using ReadHeaderFn = int(WINAPI*)(HANDLE, preview::RARHeaderDataEx*);
using ProcessFn = int(WINAPI*)(HANDLE, int, char*, char*);

constexpr unsigned kCommentBufferSize = 16384;

}  // namespace

bool CUnrarLibrary::Load()
{
    // Nothing happens when the library is already loaded; after a failure the handle stays null,
    // so a later call tries again.
    if (m_hLibrary == nullptr)
        m_hLibrary = ::LoadLibraryW(L"unrar.dll");
    if (m_hLibrary == nullptr)
        m_lastError = L"Load Error: unrar.dll could not be loaded";
    return m_hLibrary != nullptr;
}

void CUnrarLibrary::Unload()
{
    if (m_hLibrary != nullptr)
        ::FreeLibrary(m_hLibrary);
    // Cleared so that a second Unload does not free the library twice and a later Load starts
    // afresh.
    m_hLibrary = nullptr;
}

bool CUnrarLibrary::ListEntries(const std::wstring& archivePath, preview::ArchiveMemberList& members,
                                preview::WorkGate* gate)
{
    if (m_hLibrary == nullptr)
        return false;
    auto open = ProcAddress<OpenFn>(m_hLibrary, "RAROpenArchiveEx");
    auto close = ProcAddress<CloseFn>(m_hLibrary, "RARCloseArchive");
    auto process = ProcAddress<ProcessFn>(m_hLibrary, "RARProcessFile");
    auto readHeader = ProcAddress<ReadHeaderFn>(m_hLibrary, "RARReadHeaderEx");
    if (open == nullptr || close == nullptr || process == nullptr || readHeader == nullptr)
    {
        m_lastError = L"Load Error: unrar.dll lacks the calls of the listing";
        return false;
    }
    m_archivePath = archivePath;

    // The library takes the name in the ANSI code page.
    std::string ansiName = ToAnsi(archivePath.c_str());
    if (ansiName.empty())
        return false;
    preview::RAROpenArchiveDataEx openData{};
    openData.ArcName = ansiName.data();
    openData.OpenMode = preview::kRarOpenList;
    HANDLE hArchive = open(&openData);
    if (hArchive == nullptr || openData.OpenResult != 0)
    {
        if (hArchive != nullptr)
            close(hArchive);
        m_lastError = L"Open Error: Failed to open RAR file";
        return false;
    }

    // Cleared only once the archive is open: an earlier failure leaves the caller's list as it
    // was.
    members.Clear();
    // The header record is large (about 8 KB): kept off the stack.
    auto header = std::make_unique<preview::RARHeaderDataEx>();
    std::string comment(kCommentBufferSize, '\0');
    header->CmtBuf = comment.data();
    header->CmtBufSize = kCommentBufferSize;
    while (readHeader(hArchive, header.get()) == 0)
    {
        if (gate != nullptr && !gate->Continue())
        {
            members.SetEnded(gate->Ended());
            break;
        }
        preview::ArchiveMember member;
        // Both names are ended by force before they are read as strings, so a name that fills its
        // array cannot run past it.
        header->FileName[sizeof(header->FileName) - 1] = '\0';
        header->FileNameW[(sizeof(header->FileNameW) / sizeof(wchar_t)) - 1] = L'\0';
        std::wstring name;
        if (header->FileNameW[0] != L'\0')
        {
            name = header->FileNameW;
        }
        else
        {
            wchar_t wide[1024] = {};
            ::MultiByteToWideChar(CP_ACP, 0, header->FileName, -1, wide, 1023);
            name = wide;
        }
        member.name.assign(name.begin(), name.end());
        // The flags of a folder and of a plain file; others (solid, encrypted) say nothing.
        member.directory = header->Flags == 32992 ? u"Yes" : header->Flags == 32960 ? u"No" : u"";
        // The size comes in two 32-bit halves, and the high one is widened before the shift: high
        // 1 and low 0 give 4294967296 bytes.
        member.size = static_cast<int64_t>((static_cast<uint64_t>(header->UnpSizeHigh) << 32) | header->UnpSize);
        member.times[0] = preview::DosLocalTimeToUtcFileTime(header->FileTime);
        member.attributes = header->FileAttr;
        // Past the cap or the budget the rest is only counted.
        members.Add(std::move(member));
        // Moves past this member's data, so that the next read finds the next header.
        if (process(hArchive, preview::kRarSkip, nullptr, nullptr) != 0)
            break;
    }
    close(hArchive);
    return true;
}
