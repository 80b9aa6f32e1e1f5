// The DAO classes, standing in for the Jet database engine, which this
// machine does not have. IsEngineAvailable answers first; without an engine
// every Open fails with CDaoException (AFX_DAO_ERROR_ENGINE_INITIALIZATION,
// REGDB_E_CLASSNOTREG) exactly where a missing engine makes the real one fail,
// so the Access preview takes its quiet fallback. A test installs a
// CDaoStandInEngine holding fixture databases; the classes then read their
// table, query and relation definitions as they would read a real file's, and
// delete them from a database opened for writing.
#pragma once

#include "../core/Exceptions.h"
#include "../core/OleTypes.h"

#include <utility>
#include <vector>

#define AFX_DAO_ERROR_ENGINE_INITIALIZATION 100
#define AFX_DAO_PRIMARY_INFO 0x00000001
#define dbOpenDynaset 2
#define dbOpenTable 1
#define dbOpenSnapshot 4

// The engine's query type of a select query (QueryDef.Type).
#define dbQSelect 0

struct CDaoTableDefInfo
{
    CString m_strName;
    long m_lAttributes = 0;
    long m_lRecordCount = 0;
};

struct CDaoFieldInfo
{
    CString m_strName;
    short m_nType = 0;
    long m_lSize = 0;
};

struct CDaoQueryDefInfo
{
    CString m_strName;
    short m_nType = dbQSelect;
    BOOL m_bUpdatable = FALSE;
    BOOL m_bReturnsRecords = TRUE;
    CString m_strSQL;
};

struct CDaoRelationInfo
{
    CString m_strName;
    CString m_strTable;        // the table on the "one" side
    CString m_strForeignTable; // the table on the "many" side
    long m_lAttributes = 0;
};

// What the stand-in engine knows of one database file: its definitions. Its
// tables hold no fields and no records.
struct CDaoStandInDatabaseFile
{
    std::vector<CDaoTableDefInfo> tableDefs;
    std::vector<CDaoQueryDefInfo> queryDefs;
    std::vector<CDaoRelationInfo> relations;
};

// The database engine behind the DAO classes, process-wide as the real
// DBEngine is. The program installs none; a test constructs one, which serves
// its fixture databases by path until it is destroyed.
class CDaoStandInEngine
{
public:
    CDaoStandInEngine();
    ~CDaoStandInEngine();
    CDaoStandInEngine(const CDaoStandInEngine&) = delete;
    CDaoStandInEngine& operator=(const CDaoStandInEngine&) = delete;

    void AddDatabase(const CString& path, CDaoStandInDatabaseFile file);
    // The file at the path (compared without case, as Windows names are), or null.
    CDaoStandInDatabaseFile* Find(const CString& path);
    static CDaoStandInEngine* Installed();

private:
    std::vector<std::pair<CString, CDaoStandInDatabaseFile>> m_files;
    CDaoStandInEngine* m_pPrevious = nullptr;
};

class CDaoDatabase : public CObject
{
    DECLARE_DYNAMIC(CDaoDatabase)
public:
    CDaoDatabase() = default;
    static BOOL AFXAPI IsEngineAvailable();
    virtual void Open(LPCTSTR lpszName, BOOL bExclusive = FALSE, BOOL bReadOnly = FALSE, LPCTSTR lpszConnect = L"");
    virtual void Close()
    {
        m_pFile = nullptr;
        m_bReadOnly = FALSE;
    }
    BOOL IsOpen() const { return m_pFile != nullptr; }
    CString GetName() const { return m_strName; }
    short GetTableDefCount() const;
    void GetTableDefInfo(int nIndex, CDaoTableDefInfo& info, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    short GetQueryDefCount() const;
    void GetQueryDefInfo(int nIndex, CDaoQueryDefInfo& info, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    short GetRelationCount() const;
    void GetRelationInfo(int nIndex, CDaoRelationInfo& info, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    // Remove the definition of that name from the database; a database opened
    // read-only refuses, as the engine does.
    void DeleteTableDef(LPCTSTR lpszName);
    void DeleteQueryDef(LPCTSTR lpszName);
    BOOL CanUpdate() const { return IsOpen() && !m_bReadOnly; }
    // The open file; raises "object invalid" when the database is closed.
    const CDaoStandInDatabaseFile& File() const;

private:
    CDaoStandInDatabaseFile& WritableFile();

    CDaoStandInDatabaseFile* m_pFile = nullptr;
    CString m_strName;
    BOOL m_bReadOnly = FALSE;
};

class CDaoTableDef : public CObject
{
    DECLARE_DYNAMIC(CDaoTableDef)
public:
    explicit CDaoTableDef(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}
    virtual void Open(LPCTSTR lpszName);
    virtual void Close() { m_bOpen = FALSE; }
    BOOL IsOpen() const { return m_bOpen; }
    short GetFieldCount() const { return 0; }
    void GetFieldInfo(int nIndex, CDaoFieldInfo& info, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    CDaoDatabase* m_pDatabase;

private:
    BOOL m_bOpen = FALSE;
};

class CDaoQueryDef : public CObject
{
    DECLARE_DYNAMIC(CDaoQueryDef)
public:
    explicit CDaoQueryDef(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}
    virtual void Open(LPCTSTR lpszName);
    virtual void Close() { m_bOpen = FALSE; }
    BOOL IsOpen() const { return m_bOpen; }
    CDaoDatabase* m_pDatabase;

private:
    BOOL m_bOpen = FALSE;
};

class CDaoRecordset : public CObject
{
    DECLARE_DYNAMIC(CDaoRecordset)
public:
    explicit CDaoRecordset(CDaoDatabase* pDatabase = nullptr) : m_pDatabase(pDatabase) {}
    virtual void Open(int nOpenType = dbOpenDynaset, LPCTSTR lpszSQL = nullptr, int nOptions = 0);
    virtual void Open(CDaoTableDef* pTableDef, int nOpenType = dbOpenTable, int nOptions = 0);
    virtual void Close() { m_bOpen = FALSE; }
    BOOL IsOpen() const { return m_bOpen; }
    // The stand-in's tables are empty: every set is at its end.
    BOOL IsEOF() const { return TRUE; }
    BOOL IsBOF() const { return TRUE; }
    void MoveNext();
    short GetFieldCount() const { return 0; }
    long GetRecordCount() const { return 0; }
    COleVariant GetFieldValue(int nIndex);
    void GetFieldInfo(int nIndex, CDaoFieldInfo& info, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    CDaoDatabase* m_pDatabase;

private:
    BOOL m_bOpen = FALSE;
};
