// One SQLite connection, its statements and its transactions. Nothing here locks: one thread at a time uses a
// connection.
#pragma once

#include <juce_core/juce_core.h>

#include <concepts>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Brellix::Qir {

class SqliteInterface;

// A prepared statement. One that fails is reported to its owner's onError and yields no further rows.
class Statement {
public:
    // `values` are bound to the statement's parameters in order.
    template <class... Values>
    Statement(SqliteInterface& owner, std::string text, const Values&... values) : owner(owner), sql(std::move(text)) {
        prepare();
        [[maybe_unused]] int index = 0;
        (bind(++index, values), ...);
    }
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Moves to the next row; false at the end and after a failure.
    bool step();
    // Runs to the end; true when nothing failed.
    bool finish();

    // The columns of the current row. Null reads as 0 or as empty text.
    int integer(int column) const;
    uint32_t id(int column) const;
    double real(int column) const;
    juce::String text(int column) const;

private:
    void prepare();
    void bind(int index, std::integral auto value) { bindInteger(index, value); }
    void bind(int index, double value);
    void bind(int index, const juce::String& value);
    void bindInteger(int index, int64_t value);
    void check(int code);

    SqliteInterface& owner;
    std::string sql;
    sqlite3_stmt* statement = nullptr;
    bool failed = false;
    bool ended = false;
};

// A scope whose statements take effect together or not at all. Savepoints nest; the outermost is the transaction.
class Savepoint {
public:
    enum class Access {
        Write,  // takes the file's write lock at once, so that no later statement can be refused it
        Read,   // sees one state of the file, and may write temporary tables
    };

    explicit Savepoint(SqliteInterface& owner, Access access = Access::Write);
    // Rolls back unless released.
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    bool isArmed() const { return armed; }
    // Keeps the changes. False when that failed; they are then rolled back.
    bool release();

private:
    void rollBack();

    SqliteInterface& owner;
    const std::string name;
    const bool outermost;
    const size_t earlierActions;
    bool armed;
};

class SqliteInterface {
public:
    using RowCallback = int (*)(void* context, int columns, char** texts, char** names);

    SqliteInterface() = default;
    virtual ~SqliteInterface();
    SqliteInterface(const SqliteInterface&) = delete;
    SqliteInterface& operator=(const SqliteInterface&) = delete;

    // Opens the file. With `create`, a missing one is made and given its schema.
    virtual bool open(const juce::String& path, bool create);
    void close();
    bool isOpen() const { return connection != nullptr; }
    // How long a statement waits for another connection's lock. Takes effect at once, and at every open.
    void setBusyTimeout(int milliseconds);
    int getBusyTimeout() const { return busyTimeout; }

    // Runs statements that carry no outside values; returns SQLite's result code.
    int sqlite3Exec(const std::string& sql, RowCallback rowCallback = nullptr, void* context = nullptr);
    // These tell "no such row" from "could not be read".
    bool lastStatementFailed() const;
    bool lastStatementWasBusy() const;  // another connection held a lock for longer than the busy timeout
    // Whether every page, table and index of the file is sound. It reads the whole file, which takes milliseconds for
    // a library's database. False also when it could not look: lastStatementWasBusy then tells.
    bool isIntact();
    // Whether a write could begin now: false for a file that SQLite may only read, and while another connection
    // holds it (lastStatementWasBusy then tells). Not inside a savepoint.
    bool acceptsWrites();
    // Compacts the file and refreshes the planner's statistics. Not inside a savepoint.
    virtual void maintain();

    // Table names may carry a schema prefix, as in "temp.QIRTMP_0".
    bool tableExists(const juce::String& table);
    bool tableHasColumn(const juce::String& table, const juce::String& column);
    bool dropTable(const juce::String& table);
    bool clearTable(const juce::String& table);

protected:
    virtual bool createSchema() { return true; }
    virtual double currentTimestamp() { return 0; }
    virtual void onStatementBegin(Statement&) {}
    virtual void onStatementEnd(Statement&) {}
    // Every failure but a violated constraint and an aborting callback comes here, once the result is the last
    // statement's.
    virtual void onError(const std::string& /*sql*/, const std::string& /*message*/) {}

    template <class... Values>
    bool run(std::string sql, const Values&... values) {
        return Statement(*this, std::move(sql), values...).finish();
    }

    // Runs `body` in a savepoint, and keeps its changes only if it returns true.
    bool transaction(std::predicate auto&& body) {
        Savepoint savepoint(*this);
        return savepoint.isArmed() && body() && savepoint.release();
    }

    // Runs `action` once the changes made so far are in the file for good; never, if they are rolled back.
    void afterCommit(std::function<void()> action);

    const juce::String& filePath() const { return openedPath; }
    uint32_t lastInsertedID() const;
    int changedRows() const;

private:
    friend Statement;
    friend Savepoint;

    int connect(int flags);
    bool acceptsStatements() const;
    int record(int code, const std::string& sql, const char* message);

    sqlite3* connection = nullptr;
    juce::String openedPath;
    int busyTimeout = 20'000;
    int latestResult = 0;
    int openSavepoints = 0;
    std::vector<std::function<void()>> commitActions;
};

}  // namespace Brellix::Qir
