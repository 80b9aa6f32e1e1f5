#include "SessionDatabase.h"

#include "CDaoPreviewDatabase.h"
#include "CDaoTreeView.h"
#include "CMDBListView.h"

BOOL OpenSessionDatabase(CPreviewSession& session, const CString& path)
{
    // The engine is a COM server; the program's thread has COM already.
    ::CoInitialize(nullptr);
    const PreviewDatabaseOpener open = session.OpenDatabaseFile ? session.OpenDatabaseFile : OpenDaoPreviewDatabase;
    std::unique_ptr<IPreviewDatabase> database;
    CString missingEngine;
    try
    {
        database = open(path, missingEngine);
    }
    catch (CException* e)
    {
        session.ReportDatabaseException(e);
        e->Delete();
        session.ReportFailure(L"The Access database could not be opened.");
        return FALSE;
    }
    if (database == nullptr)
    {
        session.ReportMissingComponent(missingEngine);
        return FALSE;
    }
    // The views let go of the database before it closes.
    if (session.DatabaseTree != nullptr)
        session.DatabaseTree->SetDatabase(database.get());
    if (session.DatabaseList != nullptr)
        session.DatabaseList->SetDatabase(database.get());
    session.Database = std::move(database);
    RefreshSessionDatabaseViews(session);
    return TRUE;
}

void RefreshSessionDatabaseViews(CPreviewSession& session)
{
    if (session.Database == nullptr)
        return;
    if (session.DatabaseList != nullptr)
        session.DatabaseList->ClearList();
    if (session.DatabaseTree != nullptr)
    {
        session.DatabaseTree->FillDatabaseTree();
        // The tree painted itself when it was filled, before the windows around
        // it, whose first painting covers it: it paints again after them.
        session.DatabaseTree->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
}
