// What the preview pane shares with the program around it: the file in preview,
// whether its viewer could show it (and why not), and the results list's flags.
// The program's document owns one record and hands it out through
// IPreviewSessionOwner; the pane and every viewer reach it through the document
// they were created with, so the preview needs nothing of the program's classes.
#pragma once

#include "DecoderService.h"
#include "Framework.h"
#include "PreviewBudget.h"
#include "PreviewDatabase.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CDaoTreeView;
namespace preview {
class RecoveredDriveFiles;
}

// Sent by a viewer to the preview pane when it learns only after its creation (its
// file read on a worker) that it cannot show its file; lParam is the viewer's window.
constexpr UINT kViewerFailedLateMessage = WM_APP + 0x2E1;
class CMDBListView;

struct CPreviewSession
{
    // The preview pane, entered by the pane when it is created (the frame's preview view).
    CView* PreviewView = nullptr;
    // Written by the pane before each viewer is created; the viewer reads it in OnCreate.
    CString PreviewFilePath;
    // Cleared by a viewer that cannot show its file; the pane then shows its no-preview view.
    int PreviewOk = 1;
    // Whether the last file handed to the pane had a previewable extension.
    int LastPreviewable = 0;
    // Set by the results list when the chosen row holds no file.
    int NothingToPreview = 0;
    // The tree path of the item in preview, drawn in the pane's caption band.
    CString PreviewItemPath;
    // Why the last viewer could not show its file (empty when there is no reason to give).
    CString FailureReason;
    // The viewer lacks a component: one this machine does not have, or one that could
    // not be had (no picture decoder could be started): nothing is known to be wrong
    // with the file.
    int ComponentMissing = 0;
    // The file asks for more than a preview may take (memory, cells, time): nothing
    // is known to be wrong with it either.
    int BeyondBudget = 0;
    // What the file in preview may make the viewers decode, hold or lay out; made
    // anew for each file, and held by whatever the viewer keeps charged to it.
    std::shared_ptr<preview::PreviewBudget> Budget = std::make_shared<preview::PreviewBudget>();
    // Decodes the pictures of every preview in a process of its own, kept warm from
    // the first preview on; a viewer cancels its jobs when it goes.
    std::shared_ptr<preview::DecoderService> Decoder = std::make_shared<preview::DecoderService>();
    // Set while the results come from File Trace, whose drawings are not previewed.
    int FileTraceMode = 0;
    // The Access preview: the open database, which only the document's
    // OpenDatabase opens (the pane closes it with the viewers); the tree and the
    // record list that show it, each entered here by itself while its window
    // lives; and how a file is opened (the DAO engine when empty).
    std::unique_ptr<IPreviewDatabase> Database;
    CDaoTreeView* DatabaseTree = nullptr;
    CMDBListView* DatabaseList = nullptr;
    PreviewDatabaseOpener OpenDatabaseFile;
    // The window that gets the keyboard focus after each preview (the results list).
    HWND FocusAfterPreview = nullptr;
    // Whether a viewer may write a file of the preview into a folder: when the folder
    // lies on the drive being recovered, the user is asked as for the preview copies
    // (one answer for both). Empty: it may.
    std::function<bool(const CString& folder)> ConfirmWriteInto;
    // How the pane waits for a viewer's control to load its file before it shows
    // the viewer; a plain sleep when empty.
    std::function<void(DWORD)> Pause;
    // The files of the drive being recovered for the page in preview: where the page
    // lies there, and the recovered file of each address it names that is one
    // (preview/html/RecoveredDriveFiles.h). Set by the results list for each page it
    // shows; null: the page lies in the root of a drive of which no file is found.
    std::shared_ptr<preview::RecoveredDriveFiles> PageFiles;
    // Shows the no-preview view with the reason given, over a viewer whose file
    // turned out not to show after the viewer was made (its decoder answered later);
    // entered by the pane.
    std::function<void()> ShowViewerFailure;
    // Shows an error message of a viewer the way the program shows its messages; a
    // plain message box when empty.
    std::function<void(const CString&)> ShowError;
    // Reports an error of the database engine while the Access preview reads a
    // table; the error's own text through ShowError when empty.
    std::function<void(CException*)> ReportDatabaseError;

    void ShowErrorMessage(LPCTSTR text)
    {
        if (ShowError)
            ShowError(text);
        else
            ::MessageBoxW(nullptr, text, L"Pelmo Windows Data Recovery", MB_OK | MB_ICONERROR);
    }

    void ReportDatabaseException(CException* e)
    {
        if (ReportDatabaseError)
        {
            ReportDatabaseError(e);
            return;
        }
        wchar_t text[512] = {};
        e->GetErrorMessage(text, 512);
        ShowErrorMessage(text);
    }

    void Wait(DWORD milliseconds)
    {
        if (Pause)
            Pause(milliseconds);
        else
            ::Sleep(milliseconds);
    }

    // A viewer that cannot show its file says so, and why.
    void ReportFailure(LPCTSTR reason)
    {
        PreviewOk = 0;
        if (FailureReason.IsEmpty())
            FailureReason = reason;
    }
    // The same, once the viewer was shown: the pane covers it with the no-preview
    // view, if it is still the viewer shown.
    void ReportFailureLate(CWnd* pViewer, LPCTSTR reason)
    {
        ReportFailure(reason);
        if (PreviewView != nullptr && PreviewView->GetSafeHwnd() != nullptr)
            PreviewView->SendMessage(kViewerFailedLateMessage, 0, reinterpret_cast<LPARAM>(pViewer->GetSafeHwnd()));
    }
    void ReportBeyondBudgetLate(CWnd* pViewer, LPCTSTR reason)
    {
        BeyondBudget = 1;
        if (Budget != nullptr)
            Budget->MarkLeftOut();
        ReportFailureLate(pViewer, reason);
    }
    void ReportMissingComponent(LPCTSTR reason)
    {
        ReportFailure(reason);
        ComponentMissing = 1;
    }
    void ReportBeyondBudget(LPCTSTR reason)
    {
        ReportFailure(reason);
        BeyondBudget = 1;
        if (Budget != nullptr)
            Budget->MarkLeftOut();
    }
};

class IPreviewSessionOwner
{
public:
    virtual CPreviewSession& GetPreviewSession() = 0;
    // The Access preview's database, opened by the document (OpenSessionDatabase):
    // FALSE, once the failure was told, when the file does not open. A document
    // that offers no Access preview opens none.
    virtual BOOL OpenDatabase(const CString&) { return FALSE; }

protected:
    ~IPreviewSessionOwner() = default;
};

// The session of the document a view was created with; null when the document
// (or the view) has none.
CPreviewSession* FindPreviewSession(CDocument* pDocument);
CPreviewSession* FindPreviewSession(CView* pView);

// The extension a viewer takes its road by: the text after the last "." with the
// dot, lower-cased; a path without "." gives "." and the whole lower-cased path.
CString PreviewPathExtension(const CString& strPath);
