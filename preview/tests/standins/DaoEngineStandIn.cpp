// A DAO database engine of our own for the tests: an in-process automation server
// whose DBEngine opens database files of a small text form and answers, by member
// name as DAO does, for their table, query and relation definitions, the fields of
// a table and the records of "Select * From [table]", and deletes table and query
// definitions from a database opened for writing (TableDefs.Delete, QueryDefs.Delete),
// writing the file anew, as the engine changes the file itself. A test registers it
// under DAO's automation names; the program then creates it as it creates the real
// engine.
//
// The database file, UTF-8, one item a line, cells separated by tabs:
//   Pelmo DAO stand-in database
//   table  NAME  ATTRIBUTES
//   field  NAME  text|long|byte|bool      (of the table above)
//   record CELL...                        (of the table above; \N is Null)
//   query  NAME  TYPE
//   relation NAME ATTRIBUTES
// Anything else is an unrecognized database format, as Jet says of a damaged file.
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// {6A1E4C52-8D3B-4F0E-9C27-5B1D2E7A4F10}
constexpr CLSID kStandInEngineClsid = {0x6a1e4c52, 0x8d3b, 0x4f0e, {0x9c, 0x27, 0x5b, 0x1d, 0x2e, 0x7a, 0x4f, 0x10}};
// Compared byte for byte with the first line before any conversion, so a byte order mark in front
// of it makes the file unrecognized.
constexpr char kMagic[] = "Pelmo DAO stand-in database";

std::atomic<long> g_objects{0};

// Jet's own error numbers and texts.
struct EngineError
{
    // ReadDatabase hands an error back through its parameter; the functions behind the automation
    // members throw it, and Invoke turns it into the caller's EXCEPINFO.
    long code;
    std::wstring description;
};

// The first conversion call measures and the second fills. The length is passed explicitly, so no
// terminator is counted. Empty text returns early because the Windows call fails on a length of
// zero.
std::wstring Widen(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The type is kept as the word in the file and not checked on reading; CellValue gives it its
// meaning, and a word it does not know reads as text.
struct Field
{
    std::wstring name;
    std::wstring type;
};

// A record's cells are matched to the fields by position. ReadDatabase checks their number against
// the fields read so far, so a table's field lines have to come before its record lines.
struct Table
{
    std::wstring name;
    long attributes = 0;
    std::vector<Field> fields;
    std::vector<std::vector<std::wstring>> records;
};

struct NamedItem
{
    std::wstring name;
    long number = 0;  // a query's type, a relation's attributes
};

// One of these is shared by the objects made from one OpenDatabase call, and it lives as long as
// any of them holds it. They refer to its tables, queries and relations by index, not by pointer,
// because an erase moves the elements behind it.
struct DatabaseFile
{
    std::wstring path;
    std::vector<Table> tables;
    std::vector<NamedItem> queries;
    std::vector<NamedItem> relations;
    // Set by OpenDatabase after the file is read, and checked before a delete.
    bool readOnly = false;
};

// A line that is not empty gives at least one cell, and an empty cell between two tabs is kept:
// "record", tab, tab, "x" gives three cells, the middle one empty.
std::vector<std::wstring> Cells(const std::string& line)
{
    std::vector<std::wstring> cells;
    std::string cell;
    std::istringstream stream(line);
    while (std::getline(stream, cell, '\t'))
        cells.push_back(Widen(cell));
    return cells;
}

std::string Narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                          nullptr);
    return narrow;
}

// The file in the form ReadDatabase reads, written whole.
void WriteDatabase(const DatabaseFile& database)
{
    // The whole text is put together in memory before the file is opened, since opening it cuts it
    // to nothing. Each table is followed at once by its own fields and then its records, the order
    // ReadDatabase relies on.
    std::ostringstream out;
    out << kMagic << "\n";
    for (const Table& table : database.tables)
    {
        out << "table\t" << Narrow(table.name) << '\t' << table.attributes << "\n";
        for (const Field& field : table.fields)
            out << "field\t" << Narrow(field.name) << '\t' << Narrow(field.type) << "\n";
        for (const std::vector<std::wstring>& record : table.records)
        {
            out << "record";
            for (const std::wstring& cell : record)
                out << '\t' << Narrow(cell);
            out << "\n";
        }
    }
    for (const NamedItem& query : database.queries)
        out << "query\t" << Narrow(query.name) << '\t' << query.number << "\n";
    for (const NamedItem& relation : database.relations)
        out << "relation\t" << Narrow(relation.name) << '\t' << relation.number << "\n";
    std::ofstream file(std::filesystem::path(database.path), std::ios::binary | std::ios::trunc);
    file << out.str();
    // Flushed before the check, so that a write still held in the buffer can fail here too. The
    // stream keeps its failed state, so the one check below covers opening, writing and flushing.
    file.flush();
    if (!file)
        throw EngineError{3051, L"The Microsoft Jet database engine cannot open the file '" + database.path +
                                    L"'. It is already opened exclusively by another user, or you need permission "
                                    L"to view its data."};
}

// On false, `error` says why and `database` may be partly filled, so the caller must drop it. A
// table line starts a table, and the field and record lines after it go to the last table read;
// query and relation lines in between do not end it.
bool ReadDatabase(const std::wstring& path, DatabaseFile& database, EngineError& error)
{
    database.path = path;
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
    {
        error = {3024, L"Could not find file '" + path + L"'."};
        return false;
    }
    std::string line;
    auto next = [&]() {
        if (!std::getline(in, line))
            return false;
        // The file is opened in binary, so a line ending of CR LF leaves the CR on the line;
        // without this the first line would not match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    const EngineError unrecognized{3343, L"Unrecognized database format '" + path + L"'."};
    if (!next() || line != kMagic)
    {
        error = unrecognized;
        return false;
    }
    while (next())
    {
        // An empty line gives no cells at all, so it has to be skipped before cells[0] is read.
        if (line.empty())
            continue;
        std::vector<std::wstring> cells = Cells(line);
        const std::wstring kind = cells[0];
        // From here the sizes count the values without the leading word: a line "table", "Orders",
        // "0" leaves two cells, the name and the attributes.
        cells.erase(cells.begin());
        const bool inTable = !database.tables.empty();
        // Attributes that are not a number read as 0 and are no error; a wrong number of cells
        // falls through to the unrecognized format.
        if (kind == L"table" && cells.size() == 2)
            database.tables.push_back({cells[0], std::wcstol(cells[1].c_str(), nullptr, 10), {}, {}});
        else if (kind == L"field" && cells.size() == 2 && inTable)
            database.tables.back().fields.push_back({cells[0], cells[1]});
        else if (kind == L"record" && inTable && cells.size() == database.tables.back().fields.size())
            database.tables.back().records.push_back(cells);
        else if ((kind == L"query" || kind == L"relation") && cells.size() == 2)
            (kind == L"query" ? database.queries : database.relations)
                .push_back({cells[0], std::wcstol(cells[1].c_str(), nullptr, 10)});
        else
        {
            error = unrecognized;
            return false;
        }
    }
    return true;
}

// One automation object: members by name (without case, as DAO's), numbered from 1;
// "Item" is also the default member.
class StandInObject : public IDispatch
{
public:
    using Member = std::function<VARIANT(const std::vector<VARIANT*>& args)>;

    StandInObject() { ++g_objects; }
    virtual ~StandInObject() { --g_objects; }

    // The place in the list gives the member its id, the first being 1. Members are only appended,
    // so an id a caller has already looked up stays right.
    void Add(const std::wstring& name, Member member) { m_members.push_back({name, std::move(member)}); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch)
        {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // Kept in a local because m_references is gone once the object has deleted itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    // Zero tells the caller that there is no type information, so it has to find members through
    // GetIDsOfNames.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // An unknown name does not end the loop: its id is marked unknown, the others are still
        // filled in, and the call as a whole reports the failure. In a TableDefs collection
        // "count" gives 1, "item" 2 and "delete" 3.
        HRESULT result = S_OK;
        for (UINT i = 0; i < count; ++i)
        {
            ids[i] = DISPID_UNKNOWN;
            for (size_t m = 0; m < m_members.size(); ++m)
                if (_wcsicmp(m_members[m].first.c_str(), names[i]) == 0)
                    ids[i] = static_cast<DISPID>(m + 1);
            if (ids[i] == DISPID_UNKNOWN)
                result = DISP_E_UNKNOWNNAME;
        }
        return result;
    }
    // The kind of call is not looked at, so a property read and a method call with the same id run
    // the same function.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                        UINT*) override
    {
        // DISPID_VALUE is 0, an id no member has. It becomes the id of Item where there is one; on
        // an object without Item it stays 0 and is refused by the check below.
        if (id == DISPID_VALUE)
            for (size_t m = 0; m < m_members.size(); ++m)
                if (m_members[m].first == L"Item")
                    id = static_cast<DISPID>(m + 1);
        if (id < 1 || static_cast<size_t>(id) > m_members.size())
            return DISP_E_MEMBERNOTFOUND;
        // The arguments in order: DISPPARAMS holds them last first.
        std::vector<VARIANT*> args;
        // Counts from cArgs down to 1 and indexes with i - 1, so the unsigned counter does not
        // wrap below zero. No parameters at all count as no arguments.
        for (UINT i = params != nullptr ? params->cArgs : 0; i > 0; --i)
        {
            VARIANT* arg = &params->rgvarg[i - 1];
            // A caller may pass a reference to another VARIANT; it is followed down to the value,
            // so the members can look at the type directly.
            while (arg->vt == (VT_VARIANT | VT_BYREF))
                arg = arg->pvarVal;
            args.push_back(arg);
        }
        try
        {
            // The id was checked to be at least 1, so id - 1 is a valid index. The member returns
            // a value it no longer owns: it goes to the caller, or is cleared when the caller
            // wants none, or its string or object would leak.
            VARIANT value = m_members[static_cast<size_t>(id - 1)].second(args);
            if (result != nullptr)
                *result = value;
            else
                ::VariantClear(&value);
            return S_OK;
        }
        catch (const EngineError& error)
        {
            if (exception != nullptr)
            {
                *exception = EXCEPINFO{};
                exception->bstrSource = ::SysAllocString(L"DAO.Database");
                exception->bstrDescription = ::SysAllocString(error.description.c_str());
                // The engine's number becomes the low word of the error code: 3024 is 0xBD0, which
                // gives 0x800A0BD0.
                exception->scode = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, error.code);
            }
            return DISP_E_EXCEPTION;
        }
    }

private:
    // Starts at 1 for whoever creates the object, who passes that reference on through Object or
    // gives it up with Release.
    std::atomic<ULONG> m_references{1};
    std::vector<std::pair<std::wstring, Member>> m_members;
};

// Also the answer of members that return nothing, such as MoveNext and Close.
VARIANT Empty()
{
    VARIANT value;
    ::VariantInit(&value);
    return value;
}

// The VARIANT owns the new string, so whoever receives it frees it with VariantClear.
VARIANT Text(const std::wstring& text)
{
    VARIANT value = Empty();
    value.vt = VT_BSTR;
    value.bstrVal = ::SysAllocString(text.c_str());
    return value;
}

VARIANT Number(long number)
{
    VARIANT value = Empty();
    value.vt = VT_I4;
    value.lVal = number;
    return value;
}

VARIANT Flag(bool flag)
{
    VARIANT value = Empty();
    value.vt = VT_BOOL;
    // Automation's true is -1, not 1, so the C++ value cannot be stored as it is.
    value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return value;
}

// Takes the object's only reference.
VARIANT Object(StandInObject* object)
{
    VARIANT value = Empty();
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    return value;
}

// A cell of a record as the field's type gives it.
VARIANT CellValue(const std::wstring& cell, const std::wstring& type)
{
    VARIANT value = Empty();
    // Checked before the type, so a field of any type can be Null.
    if (cell == L"\\N")
    {
        value.vt = VT_NULL;
        return value;
    }
    if (type == L"long")
        return Number(std::wcstol(cell.c_str(), nullptr, 10));
    // Just "1" is true; "-1" or "true" in the file reads as false.
    if (type == L"bool")
        return Flag(cell == L"1");
    if (type == L"byte")
    {
        value.vt = VT_UI1;
        // The cast keeps the low eight bits, so 300 in the file would read as 44.
        value.bVal = static_cast<BYTE>(std::wcstol(cell.c_str(), nullptr, 10));
        return value;
    }
    return Text(cell);
}

// Gives the argument as text without changing the caller's VARIANT: the conversion goes into a
// copy, which is cleared after its text is taken. A number is accepted too, so 5 becomes "5".
std::wstring TextArgument(const std::vector<VARIANT*>& args, size_t index)
{
    if (index >= args.size())
        throw EngineError{3265, L"Item not found in this collection."};
    VARIANT text = Empty();
    if (FAILED(::VariantChangeType(&text, args[index], 0, VT_BSTR)))
        throw EngineError{13, L"Type mismatch."};
    // Automation lets a null BSTR stand for an empty string, and a std::wstring must not be built
    // from null.
    std::wstring value = text.bstrVal != nullptr ? text.bstrVal : L"";
    ::VariantClear(&text);
    return value;
}

// A collection over `count` items: Count, and Item by index or by name.
StandInObject* Collection(size_t count, std::function<std::wstring(size_t)> nameOf,
                          std::function<StandInObject*(size_t)> make)
{
    // The count is fixed when the collection is made, while each call of Item makes a new object.
    // After a Delete, the database has to be asked for its collection again to get the new count.
    auto* collection = new StandInObject;
    collection->Add(L"Count", [count](const std::vector<VARIANT*>&) { return Number(static_cast<long>(count)); });
    collection->Add(L"Item", [count, nameOf, make](const std::vector<VARIANT*>& args) {
        if (args.empty())
            throw EngineError{3265, L"Item not found in this collection."};
        VARIANT index = Empty();
        // A string is taken as a name even if it holds digits, so "0" looks for an item called 0,
        // while the number 0 gives the first item. Any other value is tried as an index first, and
        // as a name if it does not convert.
        if (args[0]->vt != VT_BSTR && SUCCEEDED(::VariantChangeType(&index, args[0], 0, VT_I4)))
        {
            if (index.lVal < 0 || static_cast<size_t>(index.lVal) >= count)
                throw EngineError{3265, L"Item not found in this collection."};
            return Object(make(static_cast<size_t>(index.lVal)));
        }
        const std::wstring name = TextArgument(args, 0);
        for (size_t i = 0; i < count; ++i)
            if (_wcsicmp(nameOf(i).c_str(), name.c_str()) == 0)
                return Object(make(i));
        throw EngineError{3265, L"Item not found in this collection."};
    });
    return collection;
}

// A table of the database by its index, which a delete may have taken away.
Table& TableAt(const std::shared_ptr<DatabaseFile>& database, size_t table)
{
    // Objects hold an index and may outlive a delete. With three tables, deleting one leaves index
    // 2 past the end, and using it gives this error instead of reading outside the list.
    if (table >= database->tables.size())
        throw EngineError{3420, L"Object invalid or no longer set."};
    return database->tables[table];
}

// Collection.Delete(Name): the item of that name goes from the file, as DAO's
// TableDefs.Delete and QueryDefs.Delete remove it; a database opened read-only
// refuses, as the engine does.
template <class Item>
StandInObject::Member DeleteByName(const std::shared_ptr<DatabaseFile>& database, std::vector<Item> DatabaseFile::*items)
{
    // The member pointer picks the list, so tables and queries share this code; it needs nothing
    // of an item but its name. The checks come before any change, so a read-only database or an
    // unknown name leaves list and file as they were.
    return [database, items](const std::vector<VARIANT*>& args) -> VARIANT {
        const std::wstring name = TextArgument(args, 0);
        if (database->readOnly)
            throw EngineError{3027, L"Cannot update. Database or object is read-only."};
        std::vector<Item>& list = (*database).*items;
        const auto found = std::find_if(list.begin(), list.end(), [&](const Item& item) {
            return _wcsicmp(item.name.c_str(), name.c_str()) == 0;
        });
        if (found == list.end())
            throw EngineError{3265, L"Item not found in this collection."};
        list.erase(found);
        // The file is written from the lists in memory, so the item has to be erased first. A
        // table takes its fields and records with it, as they are stored inside it; queries and
        // relations are not touched.
        WriteDatabase(*database);
        return Empty();
    };
}

// Name and number are copied into the object, so it goes on answering them after its item has been
// deleted.
StandInObject* NamedObject(const std::wstring& name, const wchar_t* numberName, long number)
{
    auto* object = new StandInObject;
    object->Add(L"Name", [name](const std::vector<VARIANT*>&) { return Text(name); });
    object->Add(numberName, [number](const std::vector<VARIANT*>&) { return Number(number); });
    return object;
}

// The record a field's value is read from when it is asked for (the current one
// of a recordset); null for a table definition's fields, which have no values.
using RecordSource = std::function<const std::vector<std::wstring>*()>;

StandInObject* FieldsOf(const std::shared_ptr<DatabaseFile>& database, size_t table, RecordSource record)
{
    return Collection(
        TableAt(database, table).fields.size(),
        [database, table](size_t i) { return TableAt(database, table).fields[i].name; },
        [database, table, record](size_t i) {
            // The reference is good only during this call, since a later delete may move the
            // tables; the functions below therefore keep copies of the name and type.
            const Field& field = TableAt(database, table).fields[i];
            auto* object = new StandInObject;
            object->Add(L"Name", [name = field.name](const std::vector<VARIANT*>&) { return Text(name); });
            object->Add(L"Value", [record, i, type = field.type](const std::vector<VARIANT*>&) {
                // A table definition passes no source, and a recordset's source returns null at
                // the end; both come out as "No current record."
                const std::vector<std::wstring>* cells = record ? record() : nullptr;
                if (cells == nullptr)
                    throw EngineError{3021, L"No current record."};
                return CellValue((*cells)[i], type);
            });
            return object;
        });
}

// "Select * From [name]", with "]]" standing for "]" inside the brackets.
bool TableOfQuery(const std::wstring& sql, std::wstring& name)
{
    const std::wstring head = L"select * from [";
    // The length is tested first: the text must hold the head and at least the closing bracket.
    // The comparison ignores case but not spacing, so a second space between two words is refused.
    if (sql.size() < head.size() + 1 || _wcsnicmp(sql.c_str(), head.c_str(), head.size()) != 0 || sql.back() != L']')
        return false;
    name.clear();
    // Stops before the closing bracket. Of a doubled bracket the first is kept and the second
    // skipped: for "[a]]b]" the name is "a]b".
    for (size_t i = head.size(); i + 1 < sql.size(); ++i)
    {
        name += sql[i];
        if (sql[i] == L']')
            ++i;
    }
    return true;
}

StandInObject* Recordset(const std::shared_ptr<DatabaseFile>& database, size_t table)
{
    auto* recordset = new StandInObject;
    // Shared, because each member function holds its own copy of what it captures; a plain number
    // would let MoveNext move a position that EOF and Fields do not see. It starts on the first
    // record, so an empty table is at its end at once.
    auto position = std::make_shared<size_t>(0);
    auto atEnd = [database, table, position] { return *position >= TableAt(database, table).records.size(); };
    recordset->Add(L"EOF", [atEnd](const std::vector<VARIANT*>&) { return Flag(atEnd()); });
    recordset->Add(L"MoveNext", [atEnd, position](const std::vector<VARIANT*>&) {
        // The step off the last record is allowed, the one after it is not: with two records the
        // first two calls lead to EOF and the third throws.
        if (atEnd())
            throw EngineError{3021, L"No current record."};
        ++*position;
        return Empty();
    });
    // The values are those of the record at the position when they are read.
    recordset->Add(L"Fields", [database, table, position, atEnd](const std::vector<VARIANT*>&) {
        // A caller may fetch Fields once and keep it through the loop, because the source asks for
        // the position at each read of a value.
        return Object(FieldsOf(database, table, [database, table, position, atEnd]() {
            return atEnd() ? nullptr : &TableAt(database, table).records[*position];
        }));
    });
    recordset->Add(L"Close", [](const std::vector<VARIANT*>&) { return Empty(); });
    return recordset;
}

StandInObject* Database(const std::shared_ptr<DatabaseFile>& database)
{
    auto* object = new StandInObject;
    const auto tableName = [database](size_t i) { return TableAt(database, i).name; };
    // Each read of TableDefs builds a new collection with the number of tables at that moment, so
    // a read after a delete shows what is left.
    object->Add(L"TableDefs", [database, tableName](const std::vector<VARIANT*>&) {
        StandInObject* tables = Collection(database->tables.size(), tableName, [database](size_t i) {
            const Table& definition = TableAt(database, i);
            StandInObject* table = NamedObject(definition.name, L"Attributes", definition.attributes);
            table->Add(L"Fields", [database, i](const std::vector<VARIANT*>&) {
                return Object(FieldsOf(database, i, nullptr));
            });
            return table;
        });
        tables->Add(L"Delete", DeleteByName(database, &DatabaseFile::tables));
        return Object(tables);
    });
    object->Add(L"QueryDefs", [database](const std::vector<VARIANT*>&) {
        StandInObject* queries = Collection(
            database->queries.size(), [database](size_t i) { return database->queries[i].name; },
            [database](size_t i) {
                return NamedObject(database->queries[i].name, L"Type", database->queries[i].number);
            });
        queries->Add(L"Delete", DeleteByName(database, &DatabaseFile::queries));
        return Object(queries);
    });
    // No Delete is added here, so asking this collection for one fails as an unknown name.
    object->Add(L"Relations", [database](const std::vector<VARIANT*>&) {
        return Object(Collection(
            database->relations.size(), [database](size_t i) { return database->relations[i].name; },
            [database](size_t i) {
                return NamedObject(database->relations[i].name, L"Attributes", database->relations[i].number);
            }));
    });
    object->Add(L"OpenRecordset", [database](const std::vector<VARIANT*>& args) {
        // Only the first argument is used, and only tables are searched, so the name of a stored
        // query is not found. Text that is not of the expected form ends in the same error.
        const std::wstring sql = TextArgument(args, 0);
        std::wstring name;
        if (TableOfQuery(sql, name))
            for (size_t i = 0; i < database->tables.size(); ++i)
                if (_wcsicmp(database->tables[i].name.c_str(), name.c_str()) == 0)
                    return Object(Recordset(database, i));
        throw EngineError{3078, L"The Microsoft Jet database engine cannot find the input table or query '" + name +
                                    L"'."};
    });
    object->Add(L"Close", [](const std::vector<VARIANT*>&) { return Empty(); });
    return object;
}

StandInObject* Engine()
{
    auto* engine = new StandInObject;
    // OpenDatabase(Name, Options, ReadOnly, Connect)
    engine->Add(L"OpenDatabase", [](const std::vector<VARIANT*>& args) {
        // Each opening reads the file into a copy of its own, so a delete through one open
        // database is not seen by another that was opened before.
        auto database = std::make_shared<DatabaseFile>();
        EngineError error;
        if (!ReadDatabase(TextArgument(args, 0), *database, error))
            throw error;
        VARIANT readOnly = Empty();
        // The third argument decides; if it is left out or does not convert to a Boolean, the
        // database is open for writing. Options and Connect are not looked at.
        database->readOnly = args.size() > 2 && SUCCEEDED(::VariantChangeType(&readOnly, args[2], 0, VT_BOOL)) &&
                             readOnly.boolVal != VARIANT_FALSE;
        return Object(Database(database));
    });
    engine->Add(L"Version", [](const std::vector<VARIANT*>&) { return Text(L"Pelmo stand-in"); });
    return engine;
}

// The single static g_factory serves all callers and is not freed by Release. Its counts are
// therefore fixed numbers, and QueryInterface hands out the pointer without counting it.
class EngineFactory : public IClassFactory
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory)
        {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        // The new engine starts with one reference and a successful QueryInterface adds the
        // caller's. Release then gives up the first, which leaves the caller as owner, or deletes
        // the engine if the interface was refused.
        StandInObject* engine = Engine();
        const HRESULT hr = engine->QueryInterface(riid, ppv);
        engine->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

EngineFactory g_factory;

}  // namespace

extern "C" {

// COM calls this to get the factory for a class. It answers for the one class id that a test
// registers under DAO's names, and the factory then makes the engine.
__declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (clsid != kStandInEngineClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

// Stays loaded: the process may hold objects of it until it ends.
__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }

}  // extern "C"
