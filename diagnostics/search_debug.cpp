/*
 * Edits and inspects the conditions, orders and options of a search. Edits that matter to
 * change.changed set it or leave it as it was, so an earlier change is not lost; context order and
 * the two want options do not touch it. Ids are stored without their type, so selecting by type
 * asks the database about each id.
 */
#include "qirdb_debug.h"

namespace Brellix::Qir {
namespace {

using IDs = std::vector<AttributeID>;

void appendOfType(const DB& db, const IDs& from, AttributeTypeID type, IDs& to) {
    std::ranges::copy_if(from, std::back_inserter(to), [&](AttributeID id) { return db.getAttributeType(id) == type; });
}

uint32_t withOption(uint32_t options, uint32_t option, bool on) { return on ? options | option : options & ~option; }

}  // namespace

// Removes every occurrence of the id. If there was none, the flag keeps its value.
void Search::removeAttribute(AttributeID id) { change.changed |= std::erase(filterAttributes, id) > 0; }
bool Search::hasAttribute(AttributeID id) const { return std::ranges::count(filterAttributes, id) > 0; }

// Keeps what the caller's list already holds, whereas getAnyAttributesOfType empties it first.
void Search::getAttributesOfType(AttributeTypeID type, IDs& appendTo) const {
    appendOfType(owner, filterAttributes, type, appendTo);
}

void Search::addAnyAttribute(AttributeID id) {
    anyOfAttributes.push_back(id);
    change.changed = true;
}

void Search::removeAnyAttribute(AttributeID id) { change.changed |= std::erase(anyOfAttributes, id) > 0; }
bool Search::hasAnyAttribute(AttributeID id) const { return std::ranges::count(anyOfAttributes, id) > 0; }

void Search::removeAnyAttributesOfType(AttributeTypeID type, IDs& removed) {
    getAnyAttributesOfType(type, removed);
    // The loop runs over the separate list `removed`, so erasing from anyOfAttributes does not
    // disturb it.
    for (const AttributeID id : removed) removeAnyAttribute(id);
}

void Search::getAnyAttributesOfType(AttributeTypeID type, IDs& found) const {
    found.clear();
    appendOfType(owner, anyOfAttributes, type, found);
}

void Search::setText(const juce::String& newText) {
    // Set when the text appears or disappears: "" to "Ho" sets it, "Ho" to "Hot" does not.
    change.changed |= text.isEmpty() != newText.isEmpty();
    text = newText;
}

void Search::setSortOrder(ResultOrder order) {
    resultOrder = order;
    change.changed = true;
}

void Search::setContextOrder(ContextOrder order) { contextOrder = order; }
void Search::setWantResults(bool on) { options = withOption(options, kFillResults, on); }
bool Search::wantsResults() const { return options & kFillResults; }
void Search::setWantContext(bool on) { options = withOption(options, kFillContext, on); }
bool Search::wantsContext() const { return options & kFillContext; }

// The new value is built in full from the old orders and options before it is assigned; fields not
// named here return to their defaults.
void SearchParams::clear() { *this = {{.resultOrder = resultOrder, .contextOrder = contextOrder, .options = options}}; }

}  // namespace Brellix::Qir
