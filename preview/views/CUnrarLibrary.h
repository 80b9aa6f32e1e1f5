// The members of a RAR archive, listed through "unrar.dll" (loaded for one
// listing) with its open, read-header, skip and close calls.
#pragma once

#include <windows.h>

#include <string>

#include "ArchiveMembers.h"

class CUnrarLibrary
{
public:
    CUnrarLibrary() { Load(); }
    ~CUnrarLibrary() { Unload(); }
    CUnrarLibrary(const CUnrarLibrary&) = delete;
    CUnrarLibrary& operator=(const CUnrarLibrary&) = delete;

    bool Load();
    bool IsLoaded() const { return m_hLibrary != nullptr; }
    void Unload();
    // The members in archive order, as the list shows them ("Directory": "Yes" for
    // the flags of a folder, "No" for those of a plain file, else nothing; the
    // unpacked size; the time); false when the library is missing or the archive
    // cannot be opened. A header that cannot be read ends the list; so does the
    // gate, when given (the members read are kept).
    bool ListEntries(const std::wstring& archivePath, preview::ArchiveMemberList& members,
                     preview::WorkGate* gate = nullptr);

    const std::wstring& GetLastError() const { return m_lastError; }

private:
    std::wstring m_lastError;
    std::wstring m_archivePath;
    HMODULE m_hLibrary = nullptr;
};
