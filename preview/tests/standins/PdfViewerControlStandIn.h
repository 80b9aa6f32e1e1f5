// A PDF viewer control of our own for the tests. While the object lives it is
// registered in this process for the real control's class id, so the document
// view hosts it the way it hosts the real one: atl.dll's host window creates it
// by that id, gives it its client site and activates it in place. Each control
// shows the one file it was told to load (dispatch id 207): its window takes the
// file's path as its text and is painted in the colour the file names on a line
// "%Colour R G B", so that a test sees on the screen which file a preview shows.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CPdfViewerControlStandIn
{
public:
    static constexpr wchar_t kWindowClass[] = L"PelmoPdfViewerStandIn";

    // What the controls made while registered did.
    struct Record
    {
        int made = 0;
        int alive = 0;                    // made and not yet released
        std::vector<std::wstring> loaded; // the paths of every load, in order
    };

    CPdfViewerControlStandIn();
    ~CPdfViewerControlStandIn();
    CPdfViewerControlStandIn(const CPdfViewerControlStandIn&) = delete;
    CPdfViewerControlStandIn& operator=(const CPdfViewerControlStandIn&) = delete;

    bool IsRegistered() const { return m_cookie != 0; }
    const Record& GetRecord() const { return *m_record; }

    // The colour a file of the stand-in's kind names; grey when it names none.
    static COLORREF ColourOfFile(const std::wstring& path, bool* pRead = nullptr);

private:
    std::shared_ptr<Record> m_record;
    IClassFactory* m_pFactory = nullptr;
    DWORD m_cookie = 0;
};
