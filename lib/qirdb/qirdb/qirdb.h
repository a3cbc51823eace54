// The patch database: presets, their attributes, a full-text index of their names, and a few settings.
// One thread at a time uses an object; any number of objects and processes may share a file.
#pragma once

#include <set>
#include <span>

#include "qirdb/search.h"
#include "qirdb/sqlite_interface.h"

namespace Brellix::Qir {

// A write that returns false has changed nothing. Hooks and the attribute cache follow the outermost commit.
class DB : public SqliteInterface {
public:
    using AttributesMatchInfo = Qir::AttributesMatchInfo;

    bool open(const juce::String& path, bool create) override;
    void maintain() override;
    // Whether every table and index of the schema stands in the file as it was created. Tables of its own that a
    // file has besides do not count against it. False also when it could not look: lastStatementWasBusy then tells.
    bool holdsOwnSchema();
    // The file's own check, and that of its full-text index, which SQLite's passes over.
    bool isIntact();

    // Settings. The getters return false, and leave `value` alone, for an absent key; getConfig also for an empty text.
    bool setConfig(const juce::String& key, const juce::String& value);
    bool setConfig(const juce::String& key, int value) { return setConfig(key, juce::String(value)); }
    bool removeConfig(const juce::String& key);
    bool getConfig(const juce::String& key, juce::String& value);
    bool getConfigInt(const juce::String& key, int& value);
    bool getConfigBool(const juce::String& key, bool& value);

    bool addAttributeType(AttributeTypeID type, const juce::String& name);
    // Gives the attribute its id, 1000 or more.
    bool addAttribute(Attribute& attribute);
    // Switching an attribute off or on carries down to its descendants.
    bool updateAttribute(const Attribute& attribute);
    // Removes it with its descendants, and takes them off their presets.
    bool removeAttribute(AttributeID id);
    std::vector<Attribute> getAttributes();
    std::vector<Attribute> getAttributesByType(AttributeTypeID type);
    std::vector<Attribute> getChildAttributes(AttributeID parent);

    // Look-ups by id never touch the file: they use a cache that all objects of the process on that file share.
    void loadAttributeCache();
    Attribute getAttribute(AttributeID id) const;
    AttributeTypeID getAttributeType(AttributeID id) const { return getAttribute(id).attributeType; }

    // Gives the preset its id. An id is never dealt twice: another process may still hold a removed one.
    bool addPreset(PresetData& preset);
    // False also when there is no such row.
    bool updatePreset(const PresetData& preset);
    bool removePreset(PresetID id);
    bool removePresets(std::span<const PresetID> ids);
    bool setPresetText(PresetID id, const juce::String& text);
    PresetData getPreset(PresetID id);
    // The presets that a plug-in host sees as programs, by flags and then by id.
    std::vector<PresetID> getProgramPresetIDs();
    // The same presets' rows, as getPreset reads them, in one statement.
    std::vector<PresetData> getProgramPresets();

    std::vector<AttributeID> getPresetAttributes(PresetID id);
    std::vector<AttributeID> getPresetAttributes(PresetID id, AttributeTypeID type);
    bool addPresetAttribute(PresetID id, AttributeID attribute);
    bool addPresetAttributes(std::span<const PresetID> ids, AttributeID attribute);
    bool removePresetAttribute(PresetID id, AttributeID attribute);
    bool purgeOrphanMaps();

    // A search is good until the database is closed.
    std::unique_ptr<Search> newSearch();
    void deleteSearch(std::unique_ptr<Search> finished);
    // False, with an empty result, when a step failed or the text is not valid full-text syntax.
    bool search(const Search& query, SearchResult& result);

protected:
    bool createSchema() override;
    virtual bool isFullTextEnabled() const { return true; }

    virtual void onDatabaseVersion(int /*version*/) {}
    virtual void onAttributeTypeAdded(AttributeTypeID, const juce::String& /*name*/) {}
    virtual void onAttributeAdded(const Attribute&) {}
    virtual void onAttributeUpdated(const Attribute&) {}
    virtual void onAttributeRemoved(AttributeID) {}
    virtual void onPresetAdded(const PresetData&) {}
    virtual void onPresetUpdated(const PresetData&) {}
    virtual void onPresetRemoved(PresetID) {}
    virtual void onPresetsRemoved() {}
    // The id is 0 after a change to a list of presets.
    virtual void onPresetAttributesChanged(PresetID) {}

private:
    // `visited` ends the walk where parents form a cycle.
    bool updateSubtree(const Attribute& attribute, std::set<AttributeID>& visited);
    bool removeSubtree(AttributeID id, std::set<AttributeID>& visited);
    bool deletePresetRows(std::span<const PresetID> ids);
    bool changeMap(const std::string& sql, std::span<const PresetID> ids, AttributeID attribute, PresetID announced);
    bool collectMatches(const Search& query);
    bool keepAnyOf(const Search& query);

    bool maintenanceDue = false;
};

}  // namespace Brellix::Qir
