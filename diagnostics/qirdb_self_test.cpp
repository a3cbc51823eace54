/*
 * Takes the patch database through one fixed scenario, from the schema to searches, and counts the
 * checks that fail. The steps share the members of SelfTest: adding attributes and presets fills
 * in their ids, which the later steps need for links, filters and comparisons, so the order in
 * run() matters. A failed check is counted and the run goes on. Expected counts depend on what
 * earlier steps added or removed, so a change to one step can alter the numbers in another.
 */
#include "kiv_log_debug.h"
#include "qirdb_debug.h"

// Adds 1 to `failures` when the condition is false. The condition is evaluated once, so calls that
// change the database can stand inside it.
#define CHECK(...) (failures += !KIV_DIAG_ASSERT(__VA_ARGS__))

namespace {

using namespace Brellix::Qir;

enum : AttributeTypeID { kInstrument = 1, kTimbre, kBank };

// Each step builds on what those before it have left in the database.
class SelfTest {
public:
    int run(const juce::String& path) {
        db.open(path, true);
        checkSchema();
        addAttributes();
        switchParent();
        addPresets();
        linkAttributes();
        runSearches();
        db.close();
        return failures;
    }

private:
    // The checks for "dummy" catch a lookup that answers true to everything, which the other
    // checks would let through.
    void checkSchema() {
        for (const char* table : {"ITEMS", "ATTRIBUTES", "ATTRIBUTE_TYPES"}) CHECK(db.tableExists(table));
        CHECK(!db.tableExists("dummy"));
        CHECK(db.tableHasColumn("ITEMS", "ITEM_ID"));
        CHECK(!db.tableHasColumn("ITEMS", "dummy"));
    }

    void addAttributes() {
        CHECK(db.addAttributeType(kInstrument, "INSTRUMENT"));
        CHECK(db.addAttributeType(kTimbre, "TIMBRE"));
        CHECK(db.addAttributeType(kBank, "BANK"));
        for (Attribute* attribute : {&bass, &piano, &drums, &electric, &acoustic, &bank}) {
            CHECK(db.addAttribute(*attribute));
            // All six attributes start with id 0, so another value shows that addAttribute has
            // written the new id back.
            CHECK(attribute->id != 0);
        }
        CHECK(piano.id != bass.id);
        CHECK(db.getAttributeType(piano.id) == kInstrument);
        CHECK(db.getAttributeType(acoustic.id) == kTimbre);
        CHECK(db.getAttributeType(bank.id) == kBank);
        // Six is right only at this point, in a new database; switchParent adds a seventh
        // attribute.
        CHECK(db.getAttributes().size() == 6);
    }

    // Checks that switching a parent off and on reaches its child in the database. The child is
    // read back each time because the local copy is not updated. It stays in the database, which
    // is why contextIs expects two attributes of type kBank.
    void switchParent() {
        Attribute child{.name = "Child", .attributeType = kBank, .parentID = bank.id};
        CHECK(db.addAttribute(child));
        CHECK(child.id != 0);

        bank.enabled = Attribute::kDisabled;
        CHECK(db.updateAttribute(bank));
        CHECK(db.getAttribute(child.id).enabled == Attribute::kDisabledByParent);

        // The new name and the enabled state go into one update, so this also checks that both are
        // stored together.
        bank.name = "Bank 1";
        bank.enabled = Attribute::kEnabled;
        CHECK(db.updateAttribute(bank));
        CHECK(db.getAttribute(child.id).enabled == Attribute::kEnabled);
        CHECK(db.getAttribute(bank.id).name == "Bank 1");
    }

    void addPresets() {
        // This preset is there to be renamed and removed. If it stayed, the first search would
        // find five presets instead of four.
        PresetData doomed{.name = "Doomed"};
        for (PresetData* preset : {&fmBass, &electricPiano, &wurly, &hotKick, &doomed}) {
            CHECK(db.addPreset(*preset));
            CHECK(preset->presetID != 0);
        }
        doomed.name = "Doomed 2";
        CHECK(db.updatePreset(doomed));
        CHECK(isSame(db.getPreset(doomed.presetID), doomed));
        CHECK(db.removePreset(doomed.presetID));
        CHECK(db.getPreset(doomed.presetID).presetID == 0);
    }

    void linkAttributes() {
        db.addPresetAttribute(fmBass.presetID, bass.id);
        for (const PresetData* keys : {&electricPiano, &wurly}) {
            db.addPresetAttribute(keys->presetID, piano.id);
            db.addPresetAttribute(keys->presetID, electric.id);
        }
        db.addPresetAttribute(hotKick.presetID, drums.id);
        CHECK(linksOf(fmBass) == 1);
        CHECK(linksOf(electricPiano) == 2);
        // The electric piano has two links, Piano and Electric. Restricted to the type of `bass`,
        // which is kInstrument, only Piano may remain.
        CHECK(db.getPresetAttributes(electricPiano.presetID, bass.attributeType).size() == 1);
        CHECK(linksOf(wurly) == 2);
        CHECK(linksOf(hotKick) == 1);

        // The link to the bank is added and taken away again, so the searches must count 0 matches
        // for kBank.
        db.addPresetAttribute(hotKick.presetID, bank.id);
        CHECK(linksOf(hotKick) == 2);
        db.removePresetAttribute(hotKick.presetID, bank.id);
        CHECK(linksOf(hotKick) == 1);
    }

    void runSearches() {
        auto search = db.newSearch();
        // A missing search counts as one failure and ends the step, since everything below
        // dereferences it.
        if (!search) return void(CHECK(search != nullptr));

        CHECK(finds(*search, {electricPiano, fmBass, hotKick, wurly}));
        // Instruments match 4 times (Bass 1, Piano 2, Drums 1), timbres twice (Electric 2,
        // Acoustic 0) and banks not at all.
        CHECK(contextIs(4, 2, 0));

        search->addFilterAttribute(piano.id);
        CHECK(finds(*search, {electricPiano, wurly}));
        CHECK(contextIs(2, 2, 0));

        search->setText("Ho");
        // "Hot Kick" contains the text too, but the piano filter is still in force and keeps it
        // out until it is removed below.
        CHECK(finds(*search, {electricPiano}));

        search->removeAttribute(piano.id);
        CHECK(finds(*search, {electricPiano, hotKick}));

        search->setSortOrder(Search::ResultOrder::NameDescending);
        CHECK(finds(*search, {hotKick, electricPiano}));

        db.deleteSearch(std::move(search));
    }

    static bool isSame(const PresetData& a, const PresetData& b) {
        return a.presetID == b.presetID && a.name == b.name;
    }
    size_t linksOf(const PresetData& preset) { return db.getPresetAttributes(preset.presetID).size(); }

    // Runs the search and replaces `result`, so contextIs must come after the finds() it refers
    // to. The order of the presets counts as well as their number.
    bool finds(const Search& search, std::initializer_list<PresetData> expected) {
        return db.search(search, result) && result.searchTotalCount == expected.size() &&
               std::ranges::equal(result.results, expected, isSame);
    }

    // Whether the last search lists every attribute, with so many matches in all for each type.
    bool contextIs(int instrumentMatches, int timbreMatches, int bankMatches) {
        const auto lists = [this](AttributeTypeID type, size_t attributes, int matches) {
            // Counts down from the expected total: 4 - 1 - 2 - 1 = 0 for the instruments of the
            // unfiltered search. Too many or too few matches leave a remainder.
            for (const auto& entry : result.context[type]) matches -= entry.nmatches;
            return result.context[type].size() == attributes && matches == 0;
        };
        return result.context.size() == 3 && lists(kInstrument, 3, instrumentMatches) &&
               lists(kTimbre, 2, timbreMatches) && lists(kBank, 2, bankMatches);
    }

    DB db;
    Attribute bass{0, "Bass", kInstrument}, piano{0, "Piano", kInstrument}, drums{0, "Drums", kInstrument};
    Attribute electric{0, "Electric", kTimbre}, acoustic{0, "Acoustic", kTimbre}, bank{0, "Bank1", kBank};
    // The search for "Ho" must find the electric piano, and before the kick.
    PresetData fmBass{.name = "FM Bass"}, electricPiano{.name = "Electric Honey"}, wurly{.name = "Wurly"};
    PresetData hotKick{.name = "Hot Kick"};
    SearchResult result;
    int failures = 0;
};

}  // namespace

int qirdbSelfTest(const juce::String& path) { return SelfTest().run(path); }
