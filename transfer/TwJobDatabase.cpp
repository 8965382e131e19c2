/*
 * Wraps one SQLite connection. Init opens it, and AddCompiledStatement prepares statements kept by
 * slot number. ExecDML and ExecQuery each run either a one-off SQL text or a stored slot bound
 * with integer parameters. A query returns a cursor already stepped to its first row. A cursor
 * over a one-off statement finalizes it, while one over a slot only resets it so the slot can be
 * bound again.
 */
#include "TwJobDatabase.h"

#include "TwTraceLog.h"
#include "TwTransferTrace.h"

#include <sqlite3.h>
#include <wx/filefn.h>

#include <cstring>

// Stepping here makes Eof true at once for an empty result or a failing step.
TwJobDatabaseCursor::TwJobDatabaseCursor(sqlite3_stmt* statement, bool owned) : m_statement(statement), m_owned(owned) {
    m_hasRow = m_statement && sqlite3_step(m_statement) == SQLITE_ROW;
}

TwJobDatabaseCursor::~TwJobDatabaseCursor() { Close(); }

// The source loses its statement, so only one cursor finalizes or resets it.
TwJobDatabaseCursor::TwJobDatabaseCursor(TwJobDatabaseCursor&& other) noexcept
    : m_statement(other.m_statement), m_owned(other.m_owned), m_hasRow(other.m_hasRow) {
    other.m_statement = nullptr;
    other.m_hasRow = false;
}

TwJobDatabaseCursor& TwJobDatabaseCursor::operator=(TwJobDatabaseCursor&& other) noexcept {
    if (this != &other) {
        Close();
        m_statement = other.m_statement;
        m_owned = other.m_owned;
        m_hasRow = other.m_hasRow;
        other.m_statement = nullptr;
        other.m_hasRow = false;
    }
    return *this;
}

// A slot statement is only reset and stays in the database's map; an owned one is finalized.
void TwJobDatabaseCursor::Close() {
    if (!m_statement) return;
    if (m_owned) {
        sqlite3_finalize(m_statement);
    } else {
        sqlite3_reset(m_statement);
    }
    m_statement = nullptr;
    m_hasRow = false;
}

int TwJobDatabaseCursor::ColumnCount() const { return m_hasRow ? sqlite3_column_count(m_statement) : 0; }

// Gives -1 when there is no row, which cannot be told apart from a stored -1.
long long TwJobDatabaseCursor::GetInt(int column) const {
    return m_hasRow ? sqlite3_column_int64(m_statement, column) : -1;
}

// Searches by name and returns fallback when there is no current row (ColumnCount is 0) or no
// column has that name.
long long TwJobDatabaseCursor::GetInt(const char* columnName, long long fallback) const {
    for (int column = 0; column < ColumnCount(); ++column) {
        const char* name = sqlite3_column_name(m_statement, column);
        if (name && std::strcmp(name, columnName) == 0) return GetInt(column);
    }
    return fallback;
}

void TwJobDatabaseCursor::Next() { m_hasRow = m_statement && sqlite3_step(m_statement) == SQLITE_ROW; }

TwJobDatabase::~TwJobDatabase() { Release(); }

void TwJobDatabase::LogError(int code) const {
    TRANSFER_LOG(TS_ERROR, wxString::Format("%d : %s", code, m_db ? wxString::FromUTF8(sqlite3_errmsg(m_db))
                                                             : wxString::FromUTF8(sqlite3_errstr(code))));
}

// Releases any earlier connection first. The busy timeout lets SQLite wait up to 60 seconds for a
// lock held elsewhere before it reports busy.
bool TwJobDatabase::Init(const wxString& path, bool removeExisting) {
    Release();
    if (removeExisting && wxFileExists(path)) wxRemoveFile(path);
    const int code = sqlite3_open(path.ToAscii().data(), &m_db);
    if (code != SQLITE_OK) {
        LogError(code);
        // sqlite3_open can return a handle even when it fails, so Release closes it.
        Release();
        return false;
    }
    sqlite3_busy_timeout(m_db, 60000);
    return true;
}

// Returns the rows changed by the last statement, or -1 with no connection or on error.
int TwJobDatabase::ExecDML(const wxString& sql) {
    if (!m_db) return -1;
    const int code = sqlite3_exec(m_db, sql.utf8_str().data(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        LogError(code);
        return -1;
    }
    return sqlite3_changes(m_db);
}

// Reset and clear_bindings make sure no earlier step or old values carry over. This also resets
// any cursor still open on the same slot. Values bind in order from position 1, and an unknown
// slot gives null.
sqlite3_stmt* TwJobDatabase::Bind(int slot, const TwStatementParams* params) {
    const auto found = m_statements.find(slot);
    if (found == m_statements.end()) return nullptr;
    sqlite3_stmt* statement = found->second;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (params) {
        int position = 1;
        for (const long long value : *params) {
            const int code = sqlite3_bind_int64(statement, position++, value);
            if (code != SQLITE_OK) {
                LogError(code);
                return nullptr;
            }
        }
    }
    return statement;
}

// SQLITE_ROW counts as success too; only the first step runs, and the reset leaves the statement
// ready for reuse.
int TwJobDatabase::ExecDML(int slot, const TwStatementParams* params) {
    sqlite3_stmt* statement = Bind(slot, params);
    if (!statement) return -1;
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (code != SQLITE_DONE && code != SQLITE_ROW) {
        LogError(code);
        return -1;
    }
    return sqlite3_changes(m_db);
}

TwJobDatabaseCursor TwJobDatabase::ExecQuery(const wxString& sql) {
    if (!m_db) return TwJobDatabaseCursor();
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v2(m_db, sql.utf8_str().data(), -1, &statement, nullptr);
    if (code != SQLITE_OK) {
        LogError(code);
        return TwJobDatabaseCursor();
    }
    return TwJobDatabaseCursor(statement, true);
}

TwJobDatabaseCursor TwJobDatabase::ExecQuery(int slot, const TwStatementParams* params) {
    sqlite3_stmt* statement = Bind(slot, params);
    if (!statement) return TwJobDatabaseCursor();
    return TwJobDatabaseCursor(statement, false);
}

// A slot that is already filled keeps its first statement, and later calls for it are ignored.
void TwJobDatabase::AddCompiledStatement(int slot, const wxString& sql) {
    if (!m_db || m_statements.count(slot)) return;
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v2(m_db, sql.utf8_str().data(), -1, &statement, nullptr);
    if (code != SQLITE_OK) {
        LogError(code);
        return;
    }
    m_statements[slot] = statement;
}

// Statements are finalized first, because sqlite3_close refuses to close a connection that still
// has unfinalized statements.
void TwJobDatabase::Release() {
    for (auto& [slot, statement] : m_statements) sqlite3_finalize(statement);
    m_statements.clear();
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}
