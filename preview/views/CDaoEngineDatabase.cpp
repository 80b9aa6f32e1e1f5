/*
 * Reaches the DAO engine through late-bound automation: a member's name is turned into an id and
 * invoked with variants. OpenDaoEngineDatabase creates the engine, opens the file and moves both
 * objects into a CDaoEngineDatabase, which lists collections and opens recordsets through the same
 * wrapper. Failures travel as MFC exceptions to the caller, except in the destructors, which
 * swallow them.
 */
#include "CDaoEngineDatabase.h"

#include <initializer_list>
#include <utility>

namespace {

// DAO's recordset type of an updatable set of any table or query.
constexpr long kDaoOpenDynaset = 2;
// Call spells out four arguments to InvokeHelper, so raising this number means extending that call
// as well.
constexpr size_t kMaxDaoArguments = 4;

// An automation object of the engine whose members are called by name.
class CDaoAutomationObject : public COleDispatchDriver
{
public:
    CDaoAutomationObject() = default;
    explicit CDaoAutomationObject(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}
    // The pointer changes hands without a change of its reference count, so it is released once.
    // The source is left empty, and a call on it raises E_POINTER.
    CDaoAutomationObject(CDaoAutomationObject&& other) noexcept { AttachDispatch(other.DetachDispatch()); }

    // The member called with the arguments in order; raises as the engine does.
    COleVariant Call(LPCOLESTR name, WORD flags, std::initializer_list<COleVariant> args = {})
    {
        // Checked before the fixed arrays are filled, which would otherwise overrun.
        if (args.size() > kMaxDaoArguments)
            AfxThrowOleException(E_INVALIDARG);
        const VARIANT* given[kMaxDaoArguments] = {};
        // InvokeHelper reads this as a zero-terminated string of types, hence the extra byte. Two
        // arguments give two VT_VARIANT bytes and then zeros, and the last two null pointers are
        // not looked at.
        BYTE params[kMaxDaoArguments + 1] = {};
        size_t count = 0;
        for (const COleVariant& arg : args)
        {
            given[count] = &arg;
            params[count++] = VT_VARIANT;
        }
        VARIANT result;
        ::VariantInit(&result);
        // The argument list names how many of the four are read.
        InvokeHelper(IdOf(name), flags, VT_VARIANT, &result, params, given[0], given[1], given[2], given[3]);
        COleVariant value;
        // Attach takes over the result's string or object without copying, so `result` must not be
        // cleared as well.
        value.Attach(result);
        return value;
    }
    // A member that is an object of the engine (a collection, an item, a set).
    CDaoAutomationObject Object(LPCOLESTR name, std::initializer_list<COleVariant> args = {})
    {
        // Asked for as property and method at once, so that Fields and OpenRecordset can go the
        // same way.
        COleVariant value = Call(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args);
        if (value.vt != VT_DISPATCH || value.pdispVal == nullptr)
            AfxThrowOleException(DISP_E_TYPEMISMATCH);
        // The variant releases its reference at the end of this function and the wrapper's
        // constructor takes none of its own, so one is added for the returned object.
        value.pdispVal->AddRef();
        return CDaoAutomationObject(value.pdispVal);
    }
    COleVariant Property(LPCOLESTR name) { return Call(name, DISPATCH_PROPERTYGET); }
    long Long(LPCOLESTR name) { return Converted(name, VT_I4).lVal; }
    CString String(LPCOLESTR name) { return CString(Converted(name, VT_BSTR).bstrVal); }
    // Automation's true is -1, so the test is against VARIANT_FALSE and not against 1.
    bool Bool(LPCOLESTR name) { return Converted(name, VT_BOOL).boolVal != VARIANT_FALSE; }

private:
    COleVariant Converted(LPCOLESTR name, VARTYPE type)
    {
        COleVariant value = Property(name);
        // The engine may answer in another type, such as a 16-bit number where a long is wanted. A
        // value that cannot be converted, such as Null, raises.
        value.ChangeType(type);
        return value;
    }
    DISPID IdOf(LPCOLESTR name)
    {
        if (m_lpDispatch == nullptr)
            AfxThrowOleException(E_POINTER);
        // Looked up anew at each call; nothing is cached.
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        const HRESULT hr = m_lpDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            AfxThrowOleException(hr);
        return id;
    }
};

// A number makes Item go by position, counted from 0; a string, as in GetFieldNames, makes it go
// by name.
COleVariant IndexArgument(long index) { return COleVariant(index, VT_I4); }
// COleVariant turns any nonzero short into VARIANT_TRUE when the type is VT_BOOL, so the 1 cast
// from true arrives as -1.
COleVariant FlagArgument(bool flag) { return COleVariant(static_cast<short>(flag), VT_BOOL); }

// Every member of one of the database's collections, read by index.
template <typename Read>
std::vector<PreviewDatabaseObject> ListCollection(CDaoAutomationObject& database, LPCOLESTR collection, Read read)
{
    CDaoAutomationObject items = database.Object(collection);
    std::vector<PreviewDatabaseObject> objects;
    // Read once, before the loop: a count of 3 reads items 0, 1 and 2. An item that raises
    // discards the whole list.
    const long count = items.Long(L"Count");
    for (long i = 0; i < count; ++i)
    {
        CDaoAutomationObject item = items.Object(L"Item", {IndexArgument(i)});
        objects.push_back(read(item));
    }
    return objects;
}

class CDaoEngineRecordset : public IPreviewRecordset
{
public:
    explicit CDaoEngineRecordset(CDaoAutomationObject recordset)
        : m_recordset(std::move(recordset)), m_fields(m_recordset.Object(L"Fields"))
    {
    }
    ~CDaoEngineRecordset() override
    {
        // An exception leaving a destructor would end the program, so a failed Close is dropped;
        // MFC exceptions are caught by pointer and must be deleted.
        try
        {
            m_recordset.Call(L"Close", DISPATCH_METHOD);
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    BOOL IsEOF() override { return m_recordset.Bool(L"EOF"); }
    void MoveNext() override { m_recordset.Call(L"MoveNext", DISPATCH_METHOD); }
    short GetFieldCount() override
    {
        const long count = m_fields.Long(L"Count");
        // Kept within a short: 40000 becomes 32767 and a negative count 0, where a plain cast
        // could wrap around.
        return static_cast<short>(count < 0 ? 0 : count > 0x7FFF ? 0x7FFF : count);
    }
    COleVariant GetFieldValue(int index) override
    {
        // DAO's Fields follow the current record, so the collection fetched once in the
        // constructor serves each row after MoveNext.
        return m_fields.Object(L"Item", {IndexArgument(index)}).Property(L"Value");
    }

private:
    CDaoAutomationObject m_recordset;
    // Must stay declared after m_recordset, from which it is initialised.
    CDaoAutomationObject m_fields;
};

class CDaoEngineDatabase : public IPreviewDatabase
{
public:
    CDaoEngineDatabase(CDaoAutomationObject engine, CDaoAutomationObject database)
        : m_engine(std::move(engine)), m_database(std::move(database))
    {
    }
    ~CDaoEngineDatabase() override
    {
        try
        {
            // Closed explicitly while both objects are still held; the members are released after
            // this body.
            m_database.Call(L"Close", DISPATCH_METHOD);
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }

    std::vector<PreviewDatabaseObject> GetTableDefs() override
    {
        return ListCollection(m_database, L"TableDefs", [](CDaoAutomationObject& table) {
            return PreviewDatabaseObject{table.String(L"Name"), table.Long(L"Attributes"), 0};
        });
    }
    std::vector<PreviewDatabaseObject> GetQueryDefs() override
    {
        return ListCollection(m_database, L"QueryDefs", [](CDaoAutomationObject& query) {
            return PreviewDatabaseObject{query.String(L"Name"), 0, static_cast<short>(query.Long(L"Type"))};
        });
    }
    std::vector<PreviewDatabaseObject> GetRelations() override
    {
        return ListCollection(m_database, L"Relations", [](CDaoAutomationObject& relation) {
            return PreviewDatabaseObject{relation.String(L"Name"), relation.Long(L"Attributes"), 0};
        });
    }
    std::vector<CString> GetFieldNames(const CString& table) override
    {
        CDaoAutomationObject fields =
            m_database.Object(L"TableDefs").Object(L"Item", {COleVariant(table)}).Object(L"Fields");
        std::vector<CString> names;
        const long count = fields.Long(L"Count");
        for (long i = 0; i < count; ++i)
            names.push_back(fields.Object(L"Item", {IndexArgument(i)}).String(L"Name"));
        return names;
    }
    std::unique_ptr<IPreviewRecordset> OpenRecordset(const CString& sql) override
    {
        return std::make_unique<CDaoEngineRecordset>(
            m_database.Object(L"OpenRecordset", {COleVariant(sql), IndexArgument(kDaoOpenDynaset)}));
    }
    // DAO's own deletes, TableDefs.Delete and QueryDefs.Delete: the engine
    // removes the definition from the file, or raises (a database opened
    // read-only, a name it does not hold).
    void DeleteTableDef(const CString& name) override
    {
        m_database.Object(L"TableDefs").Call(L"Delete", DISPATCH_METHOD, {COleVariant(name)});
    }
    void DeleteQueryDef(const CString& name) override
    {
        m_database.Object(L"QueryDefs").Call(L"Delete", DISPATCH_METHOD, {COleVariant(name)});
    }

private:
    // The engine lives as long as the database it opened.
    CDaoAutomationObject m_engine;
    // Declared after the engine so that it is released first, as members are destroyed in reverse
    // order.
    CDaoAutomationObject m_database;
};

}  // namespace

std::unique_ptr<IPreviewDatabase> OpenDaoEngineDatabase(const CString& path, bool writable, CString& missingEngine)
{
    CDaoAutomationObject engine;
    bool created = false;
    for (LPCTSTR progId : kDaoEngineProgIds)
    {
        // The first name that can be created wins, so the older engine is tried only when the
        // newer one fails.
        if (engine.CreateDispatch(progId))
        {
            created = true;
            break;
        }
    }
    if (!created)
    {
        missingEngine = L"Access databases are shown through the DAO database engine, which is not installed.";
        return nullptr;
    }
    // OpenDatabase(Name, Options, ReadOnly): shared, never exclusive.
    CDaoAutomationObject database =
        engine.Object(L"OpenDatabase", {COleVariant(path), FlagArgument(false), FlagArgument(!writable)});
    // Reached only with an open database. Had OpenDatabase raised, the local engine would have
    // been released on the way out.
    return std::make_unique<CDaoEngineDatabase>(std::move(engine), std::move(database));
}
