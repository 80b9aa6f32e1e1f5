/*
 * Lists the members of a cabinet by letting FDI walk it with callbacks for memory, file access and
 * notices. ListCabinet loads Cabinet.dll and gives FDI a CabFdiContext that points to the caller's
 * list and gate; CabNotify adds one member for each copy notice and declines the copy. After the
 * walk, a stop by the gate is turned into a success with the members kept, a successful list is
 * reversed, and any other failure leaves the list empty.
 */
#include "CabinetListing.h"
#include "DosTime.h"
#include "ViewerText.h"
#include "ViewerWindows.h"

#include <fcntl.h>
#include <fdi.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

using FdiCreateFn = HFDI(DIAMONDAPI*)(PFNALLOC, PFNFREE, PFNOPEN, PFNREAD, PFNWRITE, PFNCLOSE, PFNSEEK, int, PERF);
using FdiIsCabinetFn = BOOL(DIAMONDAPI*)(HFDI, INT_PTR, PFDICABINETINFO);
using FdiCopyFn = BOOL(DIAMONDAPI*)(HFDI, char*, char*, int, PFNFDINOTIFY, PFNFDIDECRYPT, void*);
using FdiDestroyFn = BOOL(DIAMONDAPI*)(HFDI);

// What one listing keeps while FDI walks the cabinet.
struct CabFdiContext
{
    // Borrowed from the caller of ListCabinet, as the gate is; neither is freed here.
    preview::ArchiveMemberList* members = nullptr;
    preview::WorkGate* gate = nullptr;
    // FDI is given the address of this record at creation, so the context has to outlive
    // FDIDestroy.
    ERF error{};
};

// The library calls these; nothing may be thrown back into it.
FNALLOC(CabAlloc) { return std::malloc(cb); }
FNFREE(CabFree) { std::free(pv); }
// Binary mode keeps the C runtime from translating line ends in cabinet data. The descriptor
// serves as FDI's file handle, and -1 means failure to both sides.
FNOPEN(CabOpen) { return _open(pszFile, oflag | _O_BINARY, pmode); }
FNREAD(CabRead) { return static_cast<UINT>(_read(static_cast<int>(hf), pv, cb)); }
FNWRITE(CabWrite) { return static_cast<UINT>(_write(static_cast<int>(hf), pv, cb)); }
FNCLOSE(CabClose) { return _close(static_cast<int>(hf)); }
FNSEEK(CabSeek) { return _lseek(static_cast<int>(hf), dist, seektype); }

std::wstring Widen(const char* text)
{
    if (text == nullptr || *text == '\0')
        return {};
    // The count includes the terminator, because the input length is given as -1: "abc" gives 4,
    // and the string is cut back to 3 at the end.
    const int count = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (count <= 1)
        return {};
    std::wstring wide(static_cast<size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), count);
    wide.resize(static_cast<size_t>(count - 1));
    return wide;
}

FNFDINOTIFY(CabNotify)
{
    auto* context = static_cast<CabFdiContext*>(pfdin->pv);
    switch (fdint)
    {
    case fdintCOPY_FILE:
        if (context->gate != nullptr && !context->gate->Continue())
            return -1;  // FDI ends the listing
        try
        {
            const std::wstring path = Widen(pfdin->psz1);
            // Splits after the last backslash: "docs\a.txt" gives the folder "docs\" and the name
            // "a.txt", while "a.txt" alone gives an empty folder.
            const size_t slash = path.rfind(L'\\');
            const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
            const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
            preview::ArchiveMember member;
            member.name.assign(name.begin(), name.end());
            member.directory.assign(folder.begin(), folder.end());
            member.size = static_cast<int32_t>(pfdin->cb);
            // The DOS date goes into the high word and the time into the low one: date 0x5A21 and
            // time 0x6000 make 0x5A216000.
            member.times[0] =
                preview::DosLocalTimeToUtcFileTime((static_cast<uint32_t>(pfdin->date) << 16) | pfdin->time);
            member.attributes = pfdin->attribs;
            // Past the cap or the budget the rest is only counted.
            context->members->Add(std::move(member));
        }
        catch (...)
        {
            return -1;  // out of memory: FDI stops the listing
        }
        return 0;  // skip the member: nothing is extracted
    case fdintCLOSE_FILE_INFO:
        // Never reached, since every member is skipped.
        CabClose(pfdin->hf);
        return TRUE;
    default:
        return 0;
    }
}

}  // namespace

BOOL ListCabinet(const std::wstring& cabinetPath, preview::ArchiveMemberList& members, preview::WorkGate* gate)
{
    members.Clear();
    HMODULE hLibrary = ::LoadLibraryA("Cabinet.dll");
    if (hLibrary == nullptr)
        return FALSE;
    auto fdiCreate = ProcAddress<FdiCreateFn>(hLibrary, "FDICreate");
    auto fdiCopy = ProcAddress<FdiCopyFn>(hLibrary, "FDICopy");
    auto fdiIsCabinet = ProcAddress<FdiIsCabinetFn>(hLibrary, "FDIIsCabinet");
    auto fdiDestroy = ProcAddress<FdiDestroyFn>(hLibrary, "FDIDestroy");
    BOOL listed = FALSE;
    CabFdiContext context;
    context.members = &members;
    context.gate = gate;
    if (fdiCreate != nullptr && fdiCopy != nullptr && fdiIsCabinet != nullptr && fdiDestroy != nullptr)
    {
        HFDI hContext = fdiCreate(CabAlloc, CabFree, CabOpen, CabRead, CabWrite, CabClose, CabSeek, cpu80386,
                                  &context.error);
        const std::string path = ToAnsi(cabinetPath.c_str());
        if (hContext != nullptr && !path.empty())
        {
            const size_t slash = path.rfind('\\');
            // FDICopy takes the cabinet's name and folder apart and joins them itself, so the
            // folder keeps its trailing backslash: "C:\tmp\a.cab" becomes "a.cab" and "C:\tmp\".
            std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
            listed = fdiCopy(hContext, name.data(), folder.data(), 0, CabNotify, nullptr, &context);
        }
        if (hContext != nullptr)
            fdiDestroy(hContext);
    }
    ::FreeLibrary(hLibrary);
    // The -1 that CabNotify returns on a stop makes FDICopy fail, so the gate is asked whether it
    // was the cause before the members are thrown away.
    if (!listed && gate != nullptr && gate->Ended() != preview::WorkEnd::kNone)
    {
        members.SetEnded(gate->Ended());
        listed = TRUE;
    }
    if (listed)
        members.Reverse();  // the last member first
    else
        members.Clear();
    return listed;
}
