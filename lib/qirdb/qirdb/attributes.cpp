// The attribute tree of the patch database, and its cache.
#include <map>
#include <mutex>

#include "qirdb/qirdb.h"

namespace Brellix::Qir {
namespace {

// Lower ids are left to the rows that a schema seeds.
constexpr AttributeID kFirstAddedAttributeID = 1000;

// readAttributes fetches these columns by number, so their order here and the indexes there have
// to change together.
const std::string kSelectAttributes =
    "SELECT ATTRIBUTE_ID, ATTRIBUTE_NAME, ATTRIBUTE_TYPE_ID, PARENT_ID, ATTRIBUTE_LEVEL, FLAGS, ENABLED FROM "
    "ATTRIBUTES";
const std::string kListOrder = " ORDER BY ATTRIBUTE_LEVEL, ATTRIBUTE_NAME";

// A failed step ends the loop just as the last row does, so a caller that must tell the two apart
// asks lastStatementFailed afterwards. The values fill Attribute in the order its members are
// declared.
std::vector<Attribute> readAttributes(Statement&& rows) {
    std::vector<Attribute> list;
    while (rows.step())
        list.push_back(
            {rows.id(0), rows.text(1), rows.id(2), rows.id(3), rows.integer(4), rows.id(5), rows.integer(6)});
    return list;
}

// The cached attributes of one file, held exclusively for the life of this object.
class CacheAccess {
public:
    using Attributes = std::map<AttributeID, Attribute>;

    // The lock is declared before the reference, and members are initialised in that order, so the
    // map is searched with the mutex already held. The mutex is not recursive: a thread that makes
    // a second CacheAccess while it has one blocks itself.
    explicit CacheAccess(const juce::String& path) : attributes(files[path]) {}

private:
    static inline std::mutex mutex;
    static inline std::map<juce::String, Attributes> files;
    const std::lock_guard<std::mutex> lock{mutex};

public:
    // Stays valid while other paths are added, since a std::map does not move its elements.
    Attributes& attributes;
};

}  // namespace

void DB::loadAttributeCache() {
    CacheAccess::Attributes loaded;
    // The rows are gathered before the cache is locked, so that other threads do not wait on the
    // database. The whole map is then replaced, which also drops attributes that are gone from the
    // file.
    for (const Attribute& attribute : getAttributes()) loaded[attribute.id] = attribute;
    CacheAccess(filePath()).attributes = std::move(loaded);
}

Attribute DB::getAttribute(AttributeID id) const {
    const CacheAccess cache(filePath());
    const auto found = cache.attributes.find(id);
    // Returns a copy, because a reference would outlive the lock. An unknown id gives a default
    // Attribute.
    return found == cache.attributes.end() ? Attribute{} : found->second;
}

std::vector<Attribute> DB::getAttributes() { return readAttributes({*this, kSelectAttributes + kListOrder}); }

std::vector<Attribute> DB::getAttributesByType(AttributeTypeID type) {
    return readAttributes({*this, kSelectAttributes + " WHERE ATTRIBUTE_TYPE_ID = ?" + kListOrder, type});
}

std::vector<Attribute> DB::getChildAttributes(AttributeID parent) {
    return readAttributes({*this, kSelectAttributes + " WHERE PARENT_ID = ?", parent});
}

bool DB::addAttributeType(AttributeTypeID type, const juce::String& name) {
    if (!run("INSERT INTO ATTRIBUTE_TYPES(ATTRIBUTE_TYPE_ID, ATTRIBUTE_TYPE_NAME) VALUES(?, ?)", type, name))
        return false;
    // The name is captured by value, as the call may run after this method has returned.
    afterCommit([this, type, name] { onAttributeTypeAdded(type, name); });
    return true;
}

bool DB::addAttribute(Attribute& attribute) {
    // The id is chosen within the insert, so no other connection can take it in between. With an
    // empty table or a highest id of 40 it is 1000, and with a highest id of 1000 it is 1001. The
    // aggregate gives one row even for an empty table, so there is a row to insert.
    if (!run("INSERT INTO ATTRIBUTES(ATTRIBUTE_ID, ATTRIBUTE_TYPE_ID, ATTRIBUTE_NAME, ATTRIBUTE_LEVEL, ENABLED, "
             "PARENT_ID, TIMESTAMP, FLAGS) SELECT MAX(?, 1 + IFNULL(MAX(ATTRIBUTE_ID), 0)), ?, ?, ?, ?, ?, ?, ? "
             "FROM ATTRIBUTES",
             kFirstAddedAttributeID, attribute.attributeType, attribute.name, attribute.level, attribute.enabled,
             attribute.parentID, currentTimestamp(), attribute.flags))
        return false;
    // Set before the capture below, so that the cache and the hook get the new id.
    attribute.id = lastInsertedID();
    afterCommit([this, attribute] {
        CacheAccess(filePath()).attributes[attribute.id] = attribute;
        onAttributeAdded(attribute);
    });
    return true;
}

bool DB::updateAttribute(const Attribute& attribute) {
    std::set<AttributeID> visited;
    return transaction([&] { return updateSubtree(attribute, visited); });
}

bool DB::updateSubtree(const Attribute& attribute, std::set<AttributeID>& visited) {
    if (!visited.insert(attribute.id).second) return true;
    // The old row shows whether the switch has changed. It also catches an unknown id, for which
    // the UPDATE would succeed without touching a row.
    const auto before = readAttributes({*this, kSelectAttributes + " WHERE ATTRIBUTE_ID = ?", attribute.id});
    if (before.empty() ||
        !run("UPDATE ATTRIBUTES SET ATTRIBUTE_TYPE_ID = ?, ATTRIBUTE_NAME = ?, ATTRIBUTE_LEVEL = ?, ENABLED = ?, "
             "PARENT_ID = ?, TIMESTAMP = ?, FLAGS = ? WHERE ATTRIBUTE_ID = ?",
             attribute.attributeType, attribute.name, attribute.level, attribute.enabled, attribute.parentID,
             currentTimestamp(), attribute.flags, attribute.id))
        return false;

    if (attribute.enabled != before.front().enabled) {
        // Switching a parent off marks its enabled children kDisabledByParent, and switching it on
        // turns just those back to kEnabled. Each changed child passes the same on to its own
        // children through updateSubtree.
        const int inherited =
            attribute.enabled == Attribute::kEnabled ? Attribute::kEnabled : Attribute::kDisabledByParent;
        auto children = getChildAttributes(attribute.id);
        // An empty list may also mean a failed read, which would leave the children out of step
        // with their parent.
        if (lastStatementFailed()) return false;
        for (Attribute& child : children) {
            // A child that was switched off in its own right stays so.
            if (child.enabled == Attribute::kDisabled || child.enabled == inherited) continue;
            child.enabled = inherited;
            if (!updateSubtree(child, visited)) return false;
        }
    }
    // Captures a copy: in the recursion the reference is to an element of the caller's local list.
    afterCommit([this, attribute] {
        CacheAccess(filePath()).attributes[attribute.id] = attribute;
        onAttributeUpdated(attribute);
    });
    return true;
}

bool DB::removeAttribute(AttributeID id) {
    // 0 is the parent of every top-level attribute.
    std::set<AttributeID> visited;
    return id != 0 && transaction([&] { return removeSubtree(id, visited); });
}

bool DB::removeSubtree(AttributeID id, std::set<AttributeID>& visited) {
    if (!visited.insert(id).second) return true;
    const auto children = getChildAttributes(id);
    // Without this a failed read would look like an attribute without children, and the delete
    // below would leave them without a parent.
    if (lastStatementFailed()) return false;
    for (const Attribute& child : children)
        if (!removeSubtree(child.id, visited)) return false;

    afterCommit([this, id] {
        CacheAccess(filePath()).attributes.erase(id);
        onAttributeRemoved(id);
    });
    // The schema has no foreign keys, so the links to presets are deleted by hand.
    return run("DELETE FROM ATTRIBUTES WHERE ATTRIBUTE_ID = ?", id) &&
           run("DELETE FROM ATTRIBUTES_MAP WHERE ATTRIBUTE_ID = ?", id);
}

}  // namespace Brellix::Qir
