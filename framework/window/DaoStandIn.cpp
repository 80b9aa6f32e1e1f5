/*
 * Answers the DAO classes from database descriptions held in memory. Constructing a
 * CDaoStandInEngine makes it the process-wide engine, and AddDatabase gives it files that
 * CDaoDatabase::Open then finds by path. Table, query and relation calls read the opened
 * description through File(), while deletions go through WritableFile(), which also refuses
 * read-only databases. Table and query definitions and recordsets depend on an open database, and
 * a recordset opens without loading rows. Failures are thrown as CDaoException, with one kind for
 * a missing engine and another for errors reported by the engine.
 */
#include "DaoStandIn.h"

IMPLEMENT_DYNAMIC(CDaoDatabase, CObject)
IMPLEMENT_DYNAMIC(CDaoTableDef, CObject)
IMPLEMENT_DYNAMIC(CDaoQueryDef, CObject)
IMPLEMENT_DYNAMIC(CDaoRecordset, CObject)

namespace daostandin
{

// Jet's own error numbers, so that callers see what the real engine reports.
constexpr long kFileNotFound = 3024;
constexpr long kNoCurrentRecord = 3021;
constexpr long kItemNotFound = 3265;
constexpr long kObjectInvalid = 3420;
constexpr long kReadOnly = 3027;

// One engine per process, as DBEngine is: the DAO classes are constructed
// without one and find it here.
CDaoStandInEngine* g_pInstalledEngine = nullptr;

// A missing engine is reported as an unregistered class, so callers can tell it from an engine
// that ran and refused a request.
[[noreturn]] void ThrowEngineUnavailable()
{
    AfxThrowDaoException(AFX_DAO_ERROR_ENGINE_INITIALIZATION, REGDB_E_CLASSNOTREG);
}

// An error of the engine itself: one error record, as Jet gives.
[[noreturn]] void ThrowEngineError(long code, const wchar_t* description)
{
    // The exception is thrown by pointer, as the framework's exceptions are, so whoever catches it
    // for good must delete it.
    auto* pException = new CDaoException;
    CDaoErrorInfo info;
    info.m_lErrorCode = code;
    info.m_strSource = L"DAO.Database";
    info.m_strDescription = description;
    pException->AddErrorInfo(info);
    pException->m_scode = E_FAIL;
    throw pException;
}

void RequireEngine()
{
    if (g_pInstalledEngine == nullptr)
        ThrowEngineUnavailable();
}

template <class Info>
const Info& ItemAt(const std::vector<Info>& items, int nIndex)
{
    // Valid indexes run from 0 to size - 1. With three items, 3 and -1 both throw 3265; the sign
    // is tested before the conversion to unsigned.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= items.size())
        ThrowEngineError(kItemNotFound, L"Item not found in this collection.");
    return items[static_cast<size_t>(nIndex)];
}

// Removes the item of that name (without case, as the engine compares names).
template <class Info>
void EraseNamed(std::vector<Info>& items, LPCTSTR lpszName)
{
    for (auto it = items.begin(); it != items.end(); ++it)
    {
        // A null name is compared as an empty string.
        if (it->m_strName.CompareNoCase(lpszName != nullptr ? lpszName : L"") == 0)
        {
            // Erasing invalidates the iterator, so the loop must end here. Later items move down
            // one index, which matters to a caller that deletes while counting upward.
            items.erase(it);
            return;
        }
    }
    ThrowEngineError(kItemNotFound, L"Item not found in this collection.");
}

short CountOf(size_t count)
{
    // Counts are returned as short, so larger ones stop at 32767 instead of turning negative:
    // 40000 gives 32767.
    return static_cast<short>(count > 0x7FFF ? 0x7FFF : count);
}

} // namespace daostandin

// Engines nest: each remembers the one it replaces and its destructor puts that one back. Destroy
// them in reverse order of construction, or the global pointer would return to an engine already
// gone.
CDaoStandInEngine::CDaoStandInEngine() : m_pPrevious(daostandin::g_pInstalledEngine)
{
    daostandin::g_pInstalledEngine = this;
}

CDaoStandInEngine::~CDaoStandInEngine()
{
    daostandin::g_pInstalledEngine = m_pPrevious;
}

void CDaoStandInEngine::AddDatabase(const CString& path, CDaoStandInDatabaseFile file)
{
    m_files.emplace_back(path, std::move(file));
}

// Paths are compared without case and the first match wins, so a second entry for the same path is
// not reached. The pointer leads into this engine's own storage, and an opened CDaoDatabase keeps
// it, so the engine must outlive that use.
CDaoStandInDatabaseFile* CDaoStandInEngine::Find(const CString& path)
{
    for (auto& [name, file] : m_files)
    {
        if (name.CompareNoCase(path) == 0)
            return &file;
    }
    return nullptr;
}

CDaoStandInEngine* CDaoStandInEngine::Installed()
{
    return daostandin::g_pInstalledEngine;
}

// Lets a caller test for an engine beforehand, where Open would throw.
BOOL AFXAPI CDaoDatabase::IsEngineAvailable()
{
    return CDaoStandInEngine::Installed() != nullptr;
}

void CDaoDatabase::Open(LPCTSTR lpszName, BOOL, BOOL bReadOnly, LPCTSTR)
{
    daostandin::RequireEngine();
    CDaoStandInDatabaseFile* pFile = CDaoStandInEngine::Installed()->Find(lpszName != nullptr ? lpszName : L"");
    // The lookup is checked before any member changes, so a failed Open leaves the object as it
    // was.
    if (pFile == nullptr)
        daostandin::ThrowEngineError(daostandin::kFileNotFound, L"Could not find file.");
    m_pFile = pFile;
    m_strName = lpszName;
    m_bReadOnly = bReadOnly;
}

CDaoStandInDatabaseFile& CDaoDatabase::WritableFile()
{
    // Called for its checks alone. Running it first means an unopened database reports 3420 and
    // not the read-only error.
    File();
    if (m_bReadOnly)
        daostandin::ThrowEngineError(daostandin::kReadOnly, L"Cannot update. Database or object is read-only.");
    return *m_pFile;
}

const CDaoStandInDatabaseFile& CDaoDatabase::File() const
{
    // The engine is checked on each access, not only in Open, because it may have been removed
    // since.
    daostandin::RequireEngine();
    if (m_pFile == nullptr)
        daostandin::ThrowEngineError(daostandin::kObjectInvalid, L"Object invalid or no longer set.");
    return *m_pFile;
}

short CDaoDatabase::GetTableDefCount() const
{
    return daostandin::CountOf(File().tableDefs.size());
}

void CDaoDatabase::GetTableDefInfo(int nIndex, CDaoTableDefInfo& info, DWORD) const
{
    info = daostandin::ItemAt(File().tableDefs, nIndex);
}

short CDaoDatabase::GetQueryDefCount() const
{
    return daostandin::CountOf(File().queryDefs.size());
}

void CDaoDatabase::GetQueryDefInfo(int nIndex, CDaoQueryDefInfo& info, DWORD) const
{
    info = daostandin::ItemAt(File().queryDefs, nIndex);
}

short CDaoDatabase::GetRelationCount() const
{
    return daostandin::CountOf(File().relations.size());
}

void CDaoDatabase::GetRelationInfo(int nIndex, CDaoRelationInfo& info, DWORD) const
{
    info = daostandin::ItemAt(File().relations, nIndex);
}

void CDaoDatabase::DeleteTableDef(LPCTSTR lpszName)
{
    daostandin::EraseNamed(WritableFile().tableDefs, lpszName);
}

void CDaoDatabase::DeleteQueryDef(LPCTSTR lpszName)
{
    daostandin::EraseNamed(WritableFile().queryDefs, lpszName);
}

// Needs a database that is itself open, since File() throws otherwise. A match only marks the
// object open; no reference to the table's description is kept.
void CDaoTableDef::Open(LPCTSTR lpszName)
{
    daostandin::RequireEngine();
    if (m_pDatabase == nullptr)
        daostandin::ThrowEngineError(daostandin::kObjectInvalid, L"Object invalid or no longer set.");
    for (const CDaoTableDefInfo& table : m_pDatabase->File().tableDefs)
    {
        if (table.m_strName.CompareNoCase(lpszName != nullptr ? lpszName : L"") == 0)
        {
            m_bOpen = TRUE;
            return;
        }
    }
    daostandin::ThrowEngineError(daostandin::kItemNotFound, L"Item not found in this collection.");
}

// No field list is held here, so any index is answered with 3265 once an engine is present.
void CDaoTableDef::GetFieldInfo(int, CDaoFieldInfo&, DWORD) const
{
    daostandin::RequireEngine();
    daostandin::ThrowEngineError(daostandin::kItemNotFound, L"Item not found in this collection.");
}

void CDaoQueryDef::Open(LPCTSTR lpszName)
{
    daostandin::RequireEngine();
    if (m_pDatabase == nullptr)
        daostandin::ThrowEngineError(daostandin::kObjectInvalid, L"Object invalid or no longer set.");
    for (const CDaoQueryDefInfo& query : m_pDatabase->File().queryDefs)
    {
        if (query.m_strName.CompareNoCase(lpszName != nullptr ? lpszName : L"") == 0)
        {
            m_bOpen = TRUE;
            return;
        }
    }
    daostandin::ThrowEngineError(daostandin::kItemNotFound, L"Item not found in this collection.");
}

void CDaoRecordset::Open(int, LPCTSTR, int)
{
    daostandin::RequireEngine();
    if (m_pDatabase == nullptr)
        daostandin::ThrowEngineError(daostandin::kObjectInvalid, L"Object invalid or no longer set.");
    // The result is dropped; the call is there to throw when the database is not open. The query
    // text and options are not read.
    m_pDatabase->File();
    m_bOpen = TRUE;
}

void CDaoRecordset::Open(CDaoTableDef* pTableDef, int, int)
{
    daostandin::RequireEngine();
    // The table definition must have been opened first, which has already proved that its table
    // existed in the database.
    if (pTableDef == nullptr || !pTableDef->IsOpen())
        daostandin::ThrowEngineError(daostandin::kObjectInvalid, L"Object invalid or no longer set.");
    m_bOpen = TRUE;
}

// Neither Open loads rows, so there is no current record to move from and the call ends in error
// 3021.
void CDaoRecordset::MoveNext()
{
    daostandin::RequireEngine();
    daostandin::ThrowEngineError(daostandin::kNoCurrentRecord, L"No current record.");
}

// Needs no return statement, because ThrowEngineError is declared as never returning.
COleVariant CDaoRecordset::GetFieldValue(int)
{
    daostandin::RequireEngine();
    daostandin::ThrowEngineError(daostandin::kNoCurrentRecord, L"No current record.");
}

void CDaoRecordset::GetFieldInfo(int, CDaoFieldInfo&, DWORD) const
{
    daostandin::RequireEngine();
    daostandin::ThrowEngineError(daostandin::kItemNotFound, L"Item not found in this collection.");
}
