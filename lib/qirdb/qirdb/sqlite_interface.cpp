/*
 * Wraps one SQLite connection, its statements and its nested transactions. Statement prepares,
 * binds, steps and finalizes a single query, while sqlite3Exec runs plain text, including the
 * BEGIN, SAVEPOINT and COMMIT that Savepoint sends. Both hand their result codes to record, which
 * keeps the latest for the lastStatement queries and passes real errors to onError. Both also ask
 * acceptsStatements first, which relies on the count of open savepoints. Actions given to
 * afterCommit wait in a list that the outermost release runs and a rollback cuts back.
 */
#include "qirdb/sqlite_interface.h"

#include <sqlite3.h>

#include <atomic>

namespace Brellix::Qir {
namespace {

std::string nextSavepointName() {
    static std::atomic<uint32_t> counter;
    return "save_" + std::to_string(counter++);
}

std::string quotedIdentifier(const juce::String& name) { return '"' + name.replace("\"", "\"\"").toStdString() + '"'; }

// Splits at the first dot: "temp.QIRTMP_0" gives the schema temp and the table QIRTMP_0. Without a
// dot indexOfChar returns -1, so the substring starts at 0 and takes the whole name. The table is
// stored unquoted because tableExists binds it as a value.
struct TableName {
    explicit TableName(const juce::String& name)
        : schema(name.containsChar('.') ? quotedIdentifier(name.upToFirstOccurrenceOf(".", false, false)) + "." : ""),
          table(name.substring(name.indexOfChar('.') + 1)) {}

    std::string quoted() const { return schema + quotedIdentifier(table); }

    std::string schema;  // quoted, with its dot
    juce::String table;
};

}  // namespace

void Statement::prepare() {
    owner.onStatementBegin(*this);
    if (owner.acceptsStatements()) {
        check(sqlite3_prepare_v2(owner.connection, sql.c_str(), -1, &statement, nullptr));
    } else {
        failed = true;
        owner.record(SQLITE_ERROR, sql, "");
    }
}

Statement::~Statement() {
    sqlite3_finalize(statement);
    owner.onStatementEnd(*this);
}

void Statement::check(int code) {
    failed = code != SQLITE_OK;
    owner.record(code, sql, sqlite3_errmsg(owner.connection));
}

void Statement::bindInteger(int index, int64_t value) {
    if (!failed) check(sqlite3_bind_int64(statement, index, value));
}

void Statement::bind(int index, double value) {
    if (!failed) check(sqlite3_bind_double(statement, index, value));
}

void Statement::bind(int index, const juce::String& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, since the caller's string may be gone before
    // the statement is stepped.
    if (!failed) check(sqlite3_bind_text(statement, index, value.toRawUTF8(), -1, SQLITE_TRANSIENT));
}

bool Statement::step() {
    if (failed || ended) return false;
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW) return true;
    // The end is remembered because another sqlite3_step on a finished statement would run it
    // again from the first row.
    ended = true;
    check(code == SQLITE_DONE ? SQLITE_OK : code);
    return false;
}

bool Statement::finish() {
    while (step()) {
    }
    return !failed;
}

int Statement::integer(int column) const { return sqlite3_column_int(statement, column); }
uint32_t Statement::id(int column) const { return uint32_t(sqlite3_column_int64(statement, column)); }
double Statement::real(int column) const { return sqlite3_column_double(statement, column); }

juce::String Statement::text(int column) const {
    return juce::String::fromUTF8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

// A nested savepoint ignores access, since the outermost BEGIN has already settled the lock.
// earlierActions notes the length of the action list on entry, so that a rollback drops only what
// was added inside.
Savepoint::Savepoint(SqliteInterface& owner, Access access)
    : owner(owner),
      name(nextSavepointName()),
      outermost(owner.openSavepoints == 0),
      earlierActions(owner.commitActions.size()) {
    const char* begin = access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN";
    armed = owner.sqlite3Exec(outermost ? begin : "SAVEPOINT " + name) == SQLITE_OK;
    if (armed) ++owner.openSavepoints;
}

Savepoint::~Savepoint() {
    if (armed) rollBack();
}

bool Savepoint::release() {
    if (!armed) return false;
    if (owner.sqlite3Exec(outermost ? "COMMIT" : "RELEASE SAVEPOINT " + name) != SQLITE_OK) {
        rollBack();
        return false;
    }
    // The savepoint counts as closed before the actions run, so an action may open a new one, and
    // afterCommit called from an action runs at once. A nested release leaves its actions in the
    // list for the outermost.
    armed = false;
    --owner.openSavepoints;
    if (outermost)
        for (const auto& action : std::exchange(owner.commitActions, {})) action();
    return true;
}

void Savepoint::rollBack() {
    // The ROLLBACK below records a result of its own, which must not hide the failure that led
    // here from lastStatementWasBusy.
    const int cause = owner.latestResult;
    // Nothing is sent if SQLite has already rolled back. ROLLBACK TO undoes the changes but leaves
    // the savepoint on SQLite's stack, hence the RELEASE after it.
    if (owner.acceptsStatements())
        owner.sqlite3Exec(outermost ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
    owner.latestResult = cause;
    owner.commitActions.resize(earlierActions);
    armed = false;
    --owner.openSavepoints;
}

SqliteInterface::~SqliteInterface() { close(); }

int SqliteInterface::connect(int flags) {
    latestResult = sqlite3_open_v2(openedPath.toRawUTF8(), &connection, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a connection even when opening fails, and that one has to be closed
    // too.
    if (latestResult != SQLITE_OK) close();
    return latestResult;
}

bool SqliteInterface::open(const juce::String& path, bool create) {
    close();
    openedPath = path;
    // Trying without the create flag first shows whether the file was there; only one created here
    // is given the schema.
    const bool isNew = connect(SQLITE_OPEN_READWRITE) == SQLITE_CANTOPEN && create;
    if (isNew) connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!isOpen()) return false;

    sqlite3_busy_timeout(connection, busyTimeout);
    sqlite3Exec("PRAGMA temp_store = MEMORY; PRAGMA synchronous = FULL");
    if (isNew && !transaction([this] { return createSchema(); })) close();
    return isOpen();
}

void SqliteInterface::setBusyTimeout(int milliseconds) {
    busyTimeout = milliseconds;
    if (isOpen()) sqlite3_busy_timeout(connection, busyTimeout);
}

void SqliteInterface::close() { sqlite3_close_v2(std::exchange(connection, nullptr)); }

// After a full disk or an I/O error SQLite may roll the whole transaction back by itself. The statements that were
// meant to be part of it must not then be committed one by one.
bool SqliteInterface::acceptsStatements() const {
    return isOpen() && (openSavepoints == 0 || !sqlite3_get_autocommit(connection));
}

int SqliteInterface::record(int code, const std::string& sql, const char* message) {
    latestResult = code;
    if (code != SQLITE_OK && code != SQLITE_ABORT && code != SQLITE_CONSTRAINT) onError(sql, message ? message : "");
    return code;
}

int SqliteInterface::sqlite3Exec(const std::string& sql, RowCallback rowCallback, void* context) {
    if (!acceptsStatements()) return record(SQLITE_ERROR, sql, "");

    // An exception must not unwind through SQLite, which would leave the statement and its locks behind.
    struct Guard {
        RowCallback callback;
        void* context;
        bool threw = false;
    } guard{rowCallback, context};
    const RowCallback guarded = [](void* data, int columns, char** texts, char** names) {
        auto& self = *static_cast<Guard*>(data);
        try {
            return self.callback ? self.callback(self.context, columns, texts, names) : 0;
        } catch (...) {
            self.threw = true;
            return 1;
        }
    };

    const int code = sqlite3_exec(connection, sql.c_str(), guarded, &guard, nullptr);
    // sqlite3_exec returns SQLITE_ABORT here, which record would not report. Under SQLITE_BUSY the
    // exception reaches onError; it is not thrown again.
    if (guard.threw) return record(SQLITE_BUSY, sql, "Exception in Qir::DB::sqlite3Exec");
    return record(code, sql, sqlite3_errmsg(connection));
}

bool SqliteInterface::lastStatementFailed() const { return latestResult != SQLITE_OK; }

bool SqliteInterface::lastStatementWasBusy() const {
    // SQLITE_BUSY_SNAPSHOT, for example, is 517 = 5 + 2 * 256, and 517 & 0xff gives 5, which is
    // SQLITE_BUSY.
    const int primary = latestResult & 0xff;  // the extended codes refine these
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool SqliteInterface::isIntact() {
    Statement check(*this, "PRAGMA integrity_check(1)");
    return check.step() && check.text(0) == "ok";
}

// The temporary savepoint tries BEGIN IMMEDIATE and rolls back at the end of the expression.
// Nested, it would send only SAVEPOINT, which tells nothing about the write lock.
bool SqliteInterface::acceptsWrites() { return Savepoint(*this).isArmed(); }

void SqliteInterface::maintain() { sqlite3Exec("PRAGMA wal_checkpoint; VACUUM; PRAGMA shrink_memory; ANALYZE"); }

void SqliteInterface::afterCommit(std::function<void()> action) {
    if (openSavepoints == 0)
        action();
    else
        commitActions.push_back(std::move(action));
}

uint32_t SqliteInterface::lastInsertedID() const { return uint32_t(sqlite3_last_insert_rowid(connection)); }
int SqliteInterface::changedRows() const { return sqlite3_changes(connection); }

bool SqliteInterface::tableExists(const juce::String& table) {
    const TableName name(table);
    // Temporary tables are listed in a schema of their own, so they are found only with the temp
    // prefix. A query that fails also gives false.
    return Statement(*this, "SELECT 1 FROM " + name.schema + "sqlite_master WHERE type='table' AND name=?", name.table)
        .step();
}

bool SqliteInterface::tableHasColumn(const juce::String& table, const juce::String& column) {
    constexpr int kNameColumn = 1;
    const TableName name(table);
    Statement columns(*this, "PRAGMA " + name.schema + "TABLE_INFO(" + quotedIdentifier(name.table) + ")");
    while (columns.step())
        if (columns.text(kNameColumn) == column) return true;
    return false;
}

bool SqliteInterface::dropTable(const juce::String& table) { return run("DROP TABLE " + TableName(table).quoted()); }
bool SqliteInterface::clearTable(const juce::String& table) { return run("DELETE FROM " + TableName(table).quoted()); }

}  // namespace Brellix::Qir
