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
    std::vector<AttributeID> anyOfAttributes;     // and at least one of these, unless it is empty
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

    // Debug builds only: see diagnostics/search_debug.cpp. "Attributes" are the filter's, "any attributes" the
    // any-of list. The change mark only reports: every search fills its table anew.
    struct ChangeState {
        bool changed = false;  // by one of these calls, since the last search
    };
    ChangeState& changeState() { return change; }
    const std::vector<AttributeID>& attributes() const { return filterAttributes; }
    const std::vector<AttributeID>& anyAttributes() const { return anyOfAttributes; }
    void removeAttribute(AttributeID id);
    bool hasAttribute(AttributeID id) const;
    void getAttributesOfType(AttributeTypeID type, std::vector<AttributeID>& appendTo) const;
    void addAnyAttribute(AttributeID id);
    void removeAnyAttribute(AttributeID id);
    bool hasAnyAttribute(AttributeID id) const;
    void removeAnyAttributesOfType(AttributeTypeID type, std::vector<AttributeID>& removed);
    void getAnyAttributesOfType(AttributeTypeID type, std::vector<AttributeID>& found) const;
    void setText(const juce::String& newText);
    void setSortOrder(ResultOrder order);
    void setContextOrder(ContextOrder order);
    void setWantResults(bool on);
    bool wantsResults() const;
    void setWantContext(bool on);
    bool wantsContext() const;

private:
    friend DB;
    Search(const DB& owner, std::string table) : owner(owner), table(std::move(table)) {}

    const DB& owner;
    const std::string table;
    mutable ChangeState change;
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
