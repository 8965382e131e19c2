// DirectAccBase: a SQLite connection with numbered, compiled statements.
// SQLite errors never leave the class: they are logged and turn into -1, an
// empty cursor or false.
#pragma once

#include <wx/string.h>

#include <map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Integer parameters bound in order to the "?" of a statement.
using VParamList = std::vector<long long>;

// The rows of a query; the first row is already stepped.
class DirectAccCursor {
public:
    DirectAccCursor() = default;
    DirectAccCursor(sqlite3_stmt* statement, bool owned);
    ~DirectAccCursor();
    DirectAccCursor(DirectAccCursor&& other) noexcept;
    DirectAccCursor& operator=(DirectAccCursor&& other) noexcept;
    DirectAccCursor(const DirectAccCursor&) = delete;
    DirectAccCursor& operator=(const DirectAccCursor&) = delete;

    bool Eof() const { return !m_hasRow; }
    int ColumnCount() const;
    long long GetInt(int column) const;
    long long GetInt(const char* columnName, long long fallback) const;
    void Next();

private:
    void Close();
    sqlite3_stmt* m_statement = nullptr;
    bool m_owned = false;
    bool m_hasRow = false;
};

class DirectAccBase {
public:
    DirectAccBase() = default;
    ~DirectAccBase();
    DirectAccBase(const DirectAccBase&) = delete;
    DirectAccBase& operator=(const DirectAccBase&) = delete;

    bool Init(const wxString& path, bool removeExisting);
    int ExecDML(const wxString& sql);
    int ExecDML(int slot, const VParamList* params);
    DirectAccCursor ExecQuery(const wxString& sql);
    DirectAccCursor ExecQuery(int slot, const VParamList* params);
    void AddCompiledStatement(int slot, const wxString& sql);
    bool HasStatement(int slot) const { return m_statements.count(slot) != 0; }
    void Release();

private:
    void LogError(int code) const;
    sqlite3_stmt* Bind(int slot, const VParamList* params);

    sqlite3* m_db = nullptr;
    std::map<int, sqlite3_stmt*> m_statements;
};
