/*
 * Opens the previewed database and settles whether it may be changed. OpenDaoPreviewDatabase asks
 * once whether the path is the preview's own copy, then passes the answer to the automation engine
 * or to the MFC DAO classes wrapped here. The wrappers turn those classes into the common database
 * and recordset interfaces, and engine errors reach the caller as exceptions.
 */
#include "CDaoPreviewDatabase.h"

#include "CDaoEngineDatabase.h"
#include "PreviewCopies.h"

namespace {

class CDaoPreviewRecordset : public IPreviewRecordset
{
public:
    CDaoPreviewRecordset(CDaoDatabase* pDatabase, const CString& sql) : m_recordset(pDatabase)
    {
        // If Open raises, the object was never constructed and its destructor does not run; only
        // the member cleans up.
        m_recordset.Open(dbOpenDynaset, sql);
    }
    ~CDaoPreviewRecordset() override { m_recordset.Close(); }
    BOOL IsEOF() override { return m_recordset.IsEOF(); }
    void MoveNext() override { m_recordset.MoveNext(); }
    short GetFieldCount() override { return m_recordset.GetFieldCount(); }
    COleVariant GetFieldValue(int index) override { return m_recordset.GetFieldValue(index); }

private:
    // Bound to the database by pointer, so a recordset has to be gone before its database is.
    CDaoRecordset m_recordset;
};

class CDaoPreviewDatabase : public IPreviewDatabase
{
public:
    ~CDaoPreviewDatabase() override { m_database.Close(); }
    // Lets the opener open the database after construction, since the class has no opening
    // constructor.
    CDaoDatabase& Database() { return m_database; }

    std::vector<PreviewDatabaseObject> GetTableDefs() override
    {
        // GetTableDefInfo is overloaded by index and by name; the int in ListObjects' parameter
        // picks the index form and also settles the type of Info.
        return ListObjects(&CDaoDatabase::GetTableDefCount, &CDaoDatabase::GetTableDefInfo);
    }
    std::vector<PreviewDatabaseObject> GetQueryDefs() override
    {
        return ListObjects(&CDaoDatabase::GetQueryDefCount, &CDaoDatabase::GetQueryDefInfo);
    }
    std::vector<PreviewDatabaseObject> GetRelations() override
    {
        return ListObjects(&CDaoDatabase::GetRelationCount, &CDaoDatabase::GetRelationInfo);
    }
    std::vector<CString> GetFieldNames(const CString& table) override
    {
        CDaoTableDef tableDef(&m_database);
        tableDef.Open(table);
        std::vector<CString> names;
        // Names come in the order of the table's own fields; a table without fields gives an empty
        // list.
        for (int i = 0; i < tableDef.GetFieldCount(); ++i)
        {
            CDaoFieldInfo info;
            tableDef.GetFieldInfo(i, info);
            names.push_back(info.m_strName);
        }
        tableDef.Close();
        return names;
    }
    std::unique_ptr<IPreviewRecordset> OpenRecordset(const CString& sql) override
    {
        return std::make_unique<CDaoPreviewRecordset>(&m_database, sql);
    }
    void DeleteTableDef(const CString& name) override { m_database.DeleteTableDef(name); }
    void DeleteQueryDef(const CString& name) override { m_database.DeleteQueryDef(name); }

private:
    // Tables and relations have attributes, queries a type.
    static PreviewDatabaseObject ObjectOf(const CDaoTableDefInfo& info)
    {
        // The overload is chosen by the type of info, which lets ListObjects serve all three
        // kinds; the values are name, attributes and type, with 0 for the one that does not apply.
        return {info.m_strName, info.m_lAttributes, 0};
    }
    static PreviewDatabaseObject ObjectOf(const CDaoQueryDefInfo& info) { return {info.m_strName, 0, info.m_nType}; }
    static PreviewDatabaseObject ObjectOf(const CDaoRelationInfo& info)
    {
        return {info.m_strName, info.m_lAttributes, 0};
    }

    // Every object of one kind, read from the engine by index.
    template <typename Info>
    std::vector<PreviewDatabaseObject> ListObjects(short (CDaoDatabase::*countOf)() const,
                                                   void (CDaoDatabase::*readInfo)(int, Info&, DWORD) const) const
    {
        std::vector<PreviewDatabaseObject> objects;
        for (int i = 0; i < (m_database.*countOf)(); ++i)
        {
            // A fresh record for each object. The primary level asked for is the cheapest and
            // already holds the name, attributes and type that ObjectOf takes.
            Info info;
            (m_database.*readInfo)(i, info, AFX_DAO_PRIMARY_INFO);
            objects.push_back(ObjectOf(info));
        }
        return objects;
    }

    CDaoDatabase m_database;
};

}  // namespace

std::unique_ptr<IPreviewDatabase> OpenDaoPreviewDatabase(const CString& path, CString& missingEngine)
{
    // The one decision whether the preview may change its file.
    const bool writable = IsPreviewCopy(path);
    // The DAO classes have an engine only where a test installed its stand-in;
    // everywhere else the machine's own engine is asked for.
    if (!CDaoDatabase::IsEngineAvailable())
        return OpenDaoEngineDatabase(path, writable, missingEngine);
    auto database = std::make_unique<CDaoPreviewDatabase>();
    // The second argument is exclusive use, the third read-only: a preview copy opens with FALSE,
    // FALSE and any other file with FALSE, TRUE. `missingEngine` stays untouched on this path.
    database->Database().Open(path, FALSE, writable ? FALSE : TRUE);
    return database;
}
