// TwJobDatabase: a SQLite connection with numbered, compiled statements.
// SQLite errors never leave the class: they are logged and turn into -1, an
// empty cursor or false.
#pragma once

#include <wx/string.h>

#include <map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Integer parameters bound in order to the "?" of a statement.
using TwStatementParams = std::vector<long long>;

// The rows of a query; the first row is already stepped.
class TwJobDatabaseCursor {
public:
    TwJobDatabaseCursor() = default;
    TwJobDatabaseCursor(sqlite3_stmt* statement, bool owned);
    ~TwJobDatabaseCursor();
    TwJobDatabaseCursor(TwJobDatabaseCursor&& other) noexcept;
    TwJobDatabaseCursor& operator=(TwJobDatabaseCursor&& other) noexcept;
    TwJobDatabaseCursor(const TwJobDatabaseCursor&) = delete;
    TwJobDatabaseCursor& operator=(const TwJobDatabaseCursor&) = delete;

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

class TwJobDatabase {
public:
    TwJobDatabase() = default;
    ~TwJobDatabase();
    TwJobDatabase(const TwJobDatabase&) = delete;
    TwJobDatabase& operator=(const TwJobDatabase&) = delete;

    bool Init(const wxString& path, bool removeExisting);
    int ExecDML(const wxString& sql);
    int ExecDML(int slot, const TwStatementParams* params);
    TwJobDatabaseCursor ExecQuery(const wxString& sql);
    TwJobDatabaseCursor ExecQuery(int slot, const TwStatementParams* params);
    void AddCompiledStatement(int slot, const wxString& sql);
    bool HasStatement(int slot) const { return m_statements.count(slot) != 0; }
    void Release();

private:
    void LogError(int code) const;
    sqlite3_stmt* Bind(int slot, const TwStatementParams* params);

    sqlite3* m_db = nullptr;
    std::map<int, sqlite3_stmt*> m_statements;
};
