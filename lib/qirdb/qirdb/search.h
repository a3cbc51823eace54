// A preset search and its result. DB::search runs it.
#pragma once

#include <unordered_map>
#include <vector>

#include "qirdb/records.h"

namespace Brellix::Qir {

class DB;

struct SearchQuery {
    enum class ResultOrder { Name, NameDescending, OldestFirst, NewestFirst, Unordered };
    enum class ContextOrder { LevelAndName, MostMatches, MatchedFirst };
    enum Option : uint32_t { kFillResults = 1, kFillContext = 2 };

    std::vector<AttributeID> filterAttributes;    // a preset must carry all of these
    std::vector<AttributeID> excludedAttributes;  // and none of these
    juce::String text;                            // whole words of the name; the last may be just a beginning
    ResultOrder resultOrder = ResultOrder::Name;
    ContextOrder contextOrder = ContextOrder::LevelAndName;
    uint32_t options = kFillResults | kFillContext;
};

// A query with the temporary table in which it collects its presets. Made by DB::newSearch.
class Search : public SearchQuery {
public:
    void addFilterAttribute(AttributeID id) { filterAttributes.push_back(id); }
    // Removes the filter attributes of one type, and returns them.
    std::vector<AttributeID> takeFilterAttributesOfType(AttributeTypeID type);
    // Drops every condition; orders and options stay.
    void clearQuery();
    void setQuery(const SearchQuery& query) { SearchQuery::operator=(query); }

    const std::string& tableName() const { return table; }

private:
    friend DB;
    Search(const DB& owner, std::string table) : owner(owner), table(std::move(table)) {}

    const DB& owner;
    const std::string table;
};

struct AttributesMatchInfo {
    AttributeID attributeID = 0;
    int nmatches = 0;  // how many of the found presets carry it
};

struct SearchResult {
    std::vector<PresetData> results;
    std::unordered_map<AttributeTypeID, std::vector<AttributesMatchInfo>> context;  // every enabled attribute
    uint32_t searchTotalCount = 0;
};

}  // namespace Brellix::Qir
