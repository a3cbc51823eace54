/*
 * Finds presets by collecting their ids in a temporary table and reading the rest through that
 * table. DB::search drives it inside one read savepoint: collectMatches fills the table and
 * narrows it condition by condition, then readCount, readContext and readResults work from what is
 * left. A step that fails returns false, which stops the chain and empties the result. The table
 * has to exist first, so a Search starts with newSearch and ends with deleteSearch.
 */
#include <atomic>
#include <numeric>
#include <tuple>

#include "qirdb/qirdb.h"

namespace Brellix::Qir {
namespace {

const char* orderClause(SearchQuery::ResultOrder order) {
    using enum SearchQuery::ResultOrder;
    switch (order) {
        case OldestFirst: return " ORDER BY I.TIMESTAMP_DATA, I.ITEM_ID";
        case NewestFirst: return " ORDER BY I.TIMESTAMP_DATA DESC, I.ITEM_ID DESC";
        default: return "";  // the orders by name are sorted by sortByName
    }
}

// What the orders by name compare, as SQL would: a null name comes first; a name times 1 is its leading number, or 0,
// so that "2 Step" comes before "10 Step"; names compare byte by byte with A to Z lowered; the id settles ties.
// SQLite's sorter would call the collation for every comparison, which for ten thousand presets took most of a search.
struct NameKey {
    bool named;
    double number;
    std::string folded;
    uint32_t id;
};

// The column numbers follow the SELECT in readResults: 0 is the id, 3 the name times 1, 4 whether
// the name is null. Reordering that list means changing them here too.
NameKey nameKeyOf(const Statement& row, const juce::String& name) {
    NameKey key{.named = row.integer(4) == 0, .number = row.real(3), .folded = name.toStdString(), .id = row.id(0)};
    for (char& c : key.folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

// Expects keys[i] to describe presets[i]. Only indices are sorted, so the presets themselves are
// moved just once, after the comparisons are over.
void sortByName(std::vector<PresetData>& presets, std::vector<NameKey>& keys, bool descending) {
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const auto ascending = [&](size_t a, size_t b) {
        const NameKey &x = keys[a], &y = keys[b];
        // std::tie compares field by field, and false sorts before true, so null names lead.
        // "Bass" has the number 0 and precedes "2 Step" with 2, which precedes "10 Step" with 10.
        return std::tie(x.named, x.number, x.folded, x.id) < std::tie(y.named, y.number, y.folded, y.id);
    };
    const auto downwards = [&](size_t a, size_t b) {
        const NameKey &x = keys[a], &y = keys[b];
        return std::tie(y.named, y.folded, y.number, y.id) < std::tie(x.named, x.folded, x.number, x.id);
    };
    descending ? std::ranges::sort(order, downwards) : std::ranges::sort(order, ascending);
    std::vector<PresetData> sorted;
    sorted.reserve(presets.size());
    for (const size_t i : order) sorted.push_back(std::move(presets[i]));
    presets = std::move(sorted);
}

const char* orderClause(SearchQuery::ContextOrder order) {
    using enum SearchQuery::ContextOrder;
    switch (order) {
        // The 10 is a penalty for attributes without a match: level 3 with 5 matches sorts at 3,
        // level 1 with none at 1 + 10 = 11. The number of matches decides only between equal sums.
        // Levels that lie 10 or more apart would mix matched and unmatched attributes.
        case MostMatches: return " ORDER BY A.ATTRIBUTE_LEVEL + 10 * (1 - MIN(NMATCHES, 1)), NMATCHES DESC";
        case MatchedFirst: return " ORDER BY MIN(NMATCHES, 1) DESC, A.ATTRIBUTE_LEVEL, lower(A.ATTRIBUTE_NAME)";
        default: return " ORDER BY A.ATTRIBUTE_LEVEL, lower(A.ATTRIBUTE_NAME)";
    }
}

// The LEFT JOIN keeps enabled attributes that no found preset carries, and IFNULL gives them 0
// matches. Rows are appended as they arrive, so the list of each type follows contextOrder.
bool readContext(DB& db, const Search& search, SearchResult& result) {
    Statement rows(db,
                   "SELECT A.ATTRIBUTE_TYPE_ID, A.ATTRIBUTE_ID, IFNULL(FOUND, 0) AS NMATCHES FROM ATTRIBUTES A "
                   "LEFT JOIN (SELECT AM.ATTRIBUTE_ID AS ATID, count(*) AS FOUND FROM ATTRIBUTES_MAP AM CROSS JOIN " +
                       search.tableName() +
                       " TMP ON AM.ITEM_ID = TMP.ITEM_ID GROUP BY AM.ATTRIBUTE_ID) ON A.ATTRIBUTE_ID = ATID "
                       "WHERE A.ENABLED = 1" +
                       orderClause(search.contextOrder));
    result.context.clear();
    while (rows.step()) result.context[rows.id(0)].push_back({rows.id(1), rows.integer(2)});
    return rows.finish();
}

bool readResults(DB& db, const Search& search, SearchResult& result) {
    using enum SearchQuery::ResultOrder;
    const bool byName = search.resultOrder == Name || search.resultOrder == NameDescending;
    Statement rows(db, "SELECT I.ITEM_ID, I.ITEM_NAME, I.FLAGS, I.ITEM_NAME * 1, I.ITEM_NAME IS NULL FROM " +
                           search.tableName() + " TMP CROSS JOIN ITEMS I ON I.ITEM_ID = TMP.ITEM_ID" +
                           orderClause(search.resultOrder));
    std::vector<NameKey> keys;
    result.results.clear();
    while (rows.step()) {
        result.results.push_back({.flags = rows.id(2), .presetID = rows.id(0), .name = rows.text(1)});
        if (byName) keys.push_back(nameKeyOf(rows, result.results.back().name));
    }
    if (byName) sortByName(result.results, keys, search.resultOrder == NameDescending);
    return rows.finish();
}

bool readCount(DB& db, const Search& search, SearchResult& result) {
    Statement count(db, "SELECT count(*) FROM " + search.tableName());
    if (count.step()) result.searchTotalCount = count.id(0);
    return count.finish();
}

}  // namespace

std::vector<AttributeID> Search::takeFilterAttributesOfType(AttributeTypeID type) {
    std::vector<AttributeID> kept, taken;
    for (const AttributeID id : filterAttributes) (owner.getAttributeType(id) == type ? taken : kept).push_back(id);
    filterAttributes = std::move(kept);
    return taken;
}

void Search::clearQuery() {
    filterAttributes.clear();
    excludedAttributes.clear();
    anyOfAttributes.clear();
    text.clear();
}

std::unique_ptr<Search> DB::newSearch() {
    static std::atomic<uint32_t> counter;
    // The constructor is private, so std::make_unique could not call it. The static counter keeps
    // table names distinct even between DB objects.
    std::unique_ptr<Search> created(new Search(*this, "QIRTMP_" + std::to_string(counter++)));
    run("CREATE TEMPORARY TABLE IF NOT EXISTS " + created->tableName() + "(ITEM_ID INTEGER NOT NULL PRIMARY KEY)");
    return created;
}

void DB::deleteSearch(std::unique_ptr<Search> finished) {
    if (finished) dropTable(finished->tableName());
}

bool DB::collectMatches(const Search& query) {
    const std::string& table = query.tableName();
    const std::string fill = "INSERT INTO " + table + " SELECT ITEM_ID FROM ITEMS";
    const auto dropWhere = [&](const std::string& test) {
        // The returned callable needs its own copy of the SQL, because this local string is gone
        // when all_of calls it. NOT EXISTS deletes the presets that lack the attribute, EXISTS
        // those that carry it.
        const std::string sql = "DELETE FROM " + table + " WHERE " + test +
                                " (SELECT 1 FROM ATTRIBUTES_MAP WHERE ATTRIBUTE_ID = ? AND ITEM_ID = " + table +
                                ".ITEM_ID)";
        return [this, sql](AttributeID id) { return run(sql, id); };
    };

    // The table outlives a search. Rows left from the previous one would clash with the primary
    // key during the insert.
    if (!clearTable(table)) return false;
    // The star makes the last word a prefix: "deep ba" asks for the word deep and for a word that
    // starts with ba.
    const bool filled =
        query.text.isEmpty()
            ? run(fill)
            : run(fill + " WHERE ITEM_ID IN (SELECT DOCID FROM ITEMS_FTS WHERE ITEM_TXT MATCH ?)", query.text + "*");
    return filled && std::ranges::all_of(query.filterAttributes, dropWhere("NOT EXISTS")) &&
           std::ranges::all_of(query.excludedAttributes, dropWhere("EXISTS")) && keepAnyOf(query);
}

// The ids are numbers, so they can stand in the text; a list of bound parameters would need a statement per length.
bool DB::keepAnyOf(const Search& query) {
    // An empty list would give IN (), which holds for no row, so the delete below would remove
    // every match.
    if (query.anyOfAttributes.empty()) return true;
    std::string ids;
    for (const AttributeID id : query.anyOfAttributes) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    const std::string& table = query.tableName();
    return run("DELETE FROM " + table + " WHERE NOT EXISTS (SELECT 1 FROM ATTRIBUTES_MAP WHERE ITEM_ID = " + table +
               ".ITEM_ID AND ATTRIBUTE_ID IN (" + ids + "))");
}

bool DB::search(const Search& query, SearchResult& result) {
    Savepoint snapshot(*this, Savepoint::Access::Read);
    // release comes last: after a failure in an earlier step the savepoint is still armed, and its
    // destructor rolls the table back. On success, a part that the options leave out keeps
    // whatever result held before the call.
    const bool done = snapshot.isArmed() && collectMatches(query) && readCount(*this, query, result) &&
                      (!(query.options & Search::kFillContext) || readContext(*this, query, result)) &&
                      (!(query.options & Search::kFillResults) || readResults(*this, query, result)) &&
                      snapshot.release();
    if (!done) result = {};
    query.change = {};
    return done;
}

}  // namespace Brellix::Qir
