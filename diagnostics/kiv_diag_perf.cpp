/*
 * Keeps timed records in a ring and turns them into log text or a tree of XML elements.
 * kivDiagPerfRecord() fills the ring while the trace is enabled, kivDiagPerfLogDump() writes it
 * out line by line, and importPerfText() reads such lines into a ring of its own. Either ring can
 * go through buildPerfDocument(), where a cursor walks on from the oldest record and Walk nests
 * what lies between a begin and its end. The live ring, its switch and the latest document share
 * theTrace.
 */
#include "kiv_diag_perf.h"

#include "kiv_log.h"
#include "kiv_strings.h"
#include "kiv_xml.h"

namespace {

using enum KivPerfClass;
using Element = std::unique_ptr<juce::XmlElement>;

// The dump writes both and importPerfText() looks for them, so changing one makes earlier dumps
// unreadable.
constexpr const char *kTitleLine = "VORN_DIAG_PERFORMANCE", *kTickKey = "VORN_NS_TICK";
// skipToHighestRank() stops looking at this rank, so no row may have a higher one.
constexpr int kTopRank = 10;

// A row's index is its KivPerfType, so the table must keep the order of the enum. The names go
// into dumps and are looked up again on import.
struct TypeRow {
    const char *name, *category, *domain;
    KivPerfClass kind;
    int rank = 0;  // a document starts at the earliest record of the highest rank
};

// clang-format off
constexpr TypeRow kTypes[kPerfTypeCount] = {
    {"UNUSED",       "OTHER", "OO", Other},
    {"AU_BEG_AUDIO", "AUDIO", "AU", Begin, kTopRank},
    {"AU_BEG_ALGO",  "ALGO",  "AU", Begin, 9},
    {"AU_BEG_BLOCK", "BLOCK", "AU", Begin, 7},
    {"AU_BEG_COMP",  "COMP",  "AU", Begin, 5},
    {"AU_BEG_NUM",   "NUM",   "AU", Begin},
    {"AU_TRIGGER",   "TRIG",  "AU", Trigger, 3},
    {"AU_ERROR",     "OTHER", "OO", Other, 3},
    {"AU_END_AUDIO", "AUDIO", "AU", End},
    {"AU_END_ALGO",  "ALGO",  "AU", End},
    {"AU_END_BLOCK", "BLOCK", "AU", End},
    {"AU_END_COMP",  "COMP",  "AU", End},
    {"AU_END_NUM",   "NUM",   "AU", End},
    {"UI_BEG_HOST",  "HOST",  "UI", Begin, kTopRank},
    {"UI_BEG_BLOCK", "BLOCK", "UI", Begin, 7},
    {"UI_BEG_COMP",  "COMP",  "UI", Begin, 5},
    {"UI_TRIGGER",   "TRIG",  "UI", Trigger, 3},
    {"UI_ERROR",     "OTHER", "OO", Other, 3},
    {"UI_END_HOST",  "HOST",  "UI", End},
    {"UI_END_BLOCK", "BLOCK", "UI", End},
    {"UI_END_COMP",  "COMP",  "UI", End},
};
// clang-format on

const TypeRow& rowOf(int type) { return kTypes[juce::isPositiveAndBelow(type, kPerfTypeCount) ? type : kPerfUnused]; }
// An error type is shown as UNUSED but keeps its own rank in rowOf(), so a document can still
// start at it.
const TypeRow& shownRowOf(int type) { return rowOf(rowOf(type).kind == Other ? kPerfUnused : type); }
bool hasNumber(int type) { return type == kPerfAuBegNum || type == kPerfAuEndNum; }

struct Trace {
    bool enabled = false;
    KIVDIAG_PERFRING ring;
    Element document;
};

Trace theTrace;

// For whoever gives the trace something to hold: the service's last user then empties it.
Trace& traceToFill() {
    KIVDIAGOBJ::cleanUp = [] { theTrace = {}; };
    return theTrace;
}

// A counter that runs at 10 MHz gives 0.01, which the dump writes as 0.010000.
double ticksPerNanosecond() { return double(juce::Time::getHighResolutionTicksPerSecond()) / 1e9; }

// Zero bytes are left out: they would end the line, and an import supplies them again.
juce::String codeText(FourCC code) {
    juce::String text;
    for (const char byte : fourCCText(code & 0x7F7F7F7F))
        if (byte != 0) text << byte;
    return text;
}

uint64_t clampedTicks(double ticks) {
    // Put this way round, the test also catches NaN. Converting a double of 2^64 or more to
    // uint64_t is undefined, hence the upper limit.
    if (!(ticks > 0)) return 0;
    return ticks < 0x1p64 ? uint64_t(ticks) : UINT64_MAX;
}

KIVDIAG_PERFREC parseRecord(const juce::String& line) {
    // The fields are type, name, sub and ticks, as in "AU_BEG_BLOCK:FF1P::48000", where a sub of 0
    // left no text. Numbers are dumped as signed, so 4294967295 appears as -1, and the cast from a
    // signed value brings the same bits back.
    const auto fields = juce::StringArray::fromTokens(line, ":", "");
    const int type = kivDiagPerfTypeFromName(fields[0]);
    return {.ticks = clampedTicks(fields[3].getDoubleValue()),
            .type = type,
            .name = kivStrTo4CC(fields[1].toRawUTF8()),
            .sub = hasNumber(type) ? uint32_t(std::strtoll(fields[2].toRawUTF8(), nullptr, 10))
                                   : kivStrTo4CC(fields[2].toRawUTF8())};
}

Element makeElement(const KIVDIAG_PERFREC& record) {
    char number[16];
    kivStrPrintf(number, "%04d", int(record.sub));
    auto element = std::make_unique<juce::XmlElement>("BLOCK");
    element->setAttribute("org", shownRowOf(record.type).domain);
    element->setAttribute("type", shownRowOf(record.type).category);
    element->setAttribute("name", codeText(record.name));
    element->setAttribute("sub", hasNumber(record.type) ? juce::String(number) : codeText(record.sub));
    element->setAttribute("start", juce::String(record.ticks));
    return element;
}

// Turns the records from a cursor on into elements.
struct Walk {
    const KIVDIAG_PERFREC& current() const { return ring.records[size_t(cursor.position)]; }

    // `depth` counts the begins that are open around it.
    Element takeElement(int depth) {
        const KIVDIAG_PERFREC& record = current();
        Element element = makeElement(record);
        cursor.advance();
        if (rowOf(record.type).kind != Begin || depth >= kPerfMaxNesting) return element;

        takeChildren(*element, &record, depth + 1);
        // If the walk has not run out, takeChildren() has stopped at the matching end. That record
        // gives its time and is used up without an element of its own. If it is missing, the
        // element has no "end", which kivDiagPerfAddNested() tests for.
        if (!cursor.atEnd()) {
            element->setAttribute("end", juce::String(current().ticks));
            cursor.advance();
        }
        return element;
    }

    // Stops at the record that ends `begin`, if there is one.
    void takeChildren(juce::XmlElement& parent, const KIVDIAG_PERFREC* begin, int depth) {
        // Begin and end match by their two codes, whatever their types. A nested begin with the
        // same codes takes the first such end in its own call, and an end that does not match
        // becomes a plain child. The root passes null and so takes all that is left.
        const auto endsBegin = [begin](const KIVDIAG_PERFREC& record) {
            return begin && rowOf(record.type).kind == End && record.name == begin->name && record.sub == begin->sub;
        };
        std::vector<Element> children;
        while (!cursor.atEnd() && !endsBegin(current())) children.push_back(takeElement(depth));
        // From the back, since appending to an element walks all its children.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            parent.prependChildElement(child->release());
    }

    void skipToHighestRank() {
        int highest = 0;
        // Ranks of 5, 9, 3 and 9 leave the cursor at the first 9, and the records before it stay
        // out of the document. If no rank is above 0, the cursor does not move.
        for (auto scan = cursor; !scan.atEnd() && highest < kTopRank; scan.advance()) {
            const int rank = rowOf(ring.records[size_t(scan.position)].type).rank;
            if (rank <= highest) continue;
            highest = rank;
            cursor = scan;
        }
    }

    // A reference, so the caller's own cursor moves along with the walk.
    KIVDIAG_PERFCURSOR& cursor;
    const KIVDIAG_PERFRING& ring;
};

}  // namespace

void kivDiagPerfStart(int capacity) {
    // The ring gets its memory here, so that recording need not allocate. A capacity of 0 or less
    // leaves recording off, which keeps kivDiagPerfRecord() from a remainder by zero. As a walk
    // omits the newest record, 4096 slots show at most 4095.
    traceToFill().ring = {.records = std::vector<KIVDIAG_PERFREC>(size_t(std::max(capacity, 0)))};
    theTrace.enabled = capacity > 0;
}

void kivDiagPerfStop() { theTrace.enabled = false; }
bool kivDiagPerfIsEnabled() { return theTrace.enabled; }
bool kivDiagPerfIsDisabled() { return !theTrace.enabled; }

void kivDiagPerfRecord(KivPerfType type, FourCC name, uint32_t sub) {
    if (!theTrace.enabled) return;
    KIVDIAG_PERFRING& ring = theTrace.ring;
    ring.records[size_t(ring.writePosition)] = {uint64_t(juce::Time::getHighResolutionTicks()), type, name, sub};
    ring.writePosition = (ring.writePosition + 1) % ring.capacity();
    // With a capacity of 4, the fourth record brings the position back to 0 and sets the flag,
    // which then stays set.
    ring.wrapped |= ring.writePosition == 0;
}

void kivDiagPerfLogDump() {
    const KIVDIAG_PERFRING& ring = theTrace.ring;
    if (ring.records.empty()) return;
    kivLogSeparator(kLogDots);
    kivLogWriteLine(kTitleLine);
    // Not by printf, whose decimal point is that of the host's locale.
    kivLogWriteLine(kTickKey + (":" + juce::String(ticksPerNanosecond(), 6)));
    KIVDIAG_PERFCURSOR cursor;
    for (kivDiagPerfCursorBegin(cursor, ring); !cursor.atEnd(); cursor.advance()) {
        const KIVDIAG_PERFREC& record = ring.records[size_t(cursor.position)];
        const juce::StringArray fields{shownRowOf(record.type).name, codeText(record.name),
                                       hasNumber(record.type) ? juce::String(int(record.sub)) : codeText(record.sub),
                                       juce::String(record.ticks)};
        kivLogWriteLine(fields.joinIntoString(":"));
    }
    kivLogSeparator(kLogDots);
}

const juce::XmlElement* kivDiagPerfGetDocument() { return theTrace.document.get(); }
bool kivDiagPerfSetDocumentXml(const juce::String& text) { return KIVDIAGOBJ::setPerfDocumentXml(text); }
bool kivDiagPerfImportText(const juce::String& text) { return KIVDIAGOBJ::importPerfText(text); }

int kivDiagPerfTypeFromName(const juce::String& text) {
    const auto name = text.trim();
    const auto row = std::ranges::find_if(kTypes, [&](const TypeRow& each) { return name == each.name; });
    return row == std::end(kTypes) ? kPerfUnused : int(row - kTypes);
}

KivPerfClass kivDiagPerfTypeInfo(int type, const char** category, const char** domain, const char** typeName) {
    const TypeRow& row = shownRowOf(type);
    if (category) *category = row.category;
    if (domain) *domain = row.domain;
    if (typeName) *typeName = row.name;
    return row.kind;
}

void kivDiagPerfCursorBegin(KIVDIAG_PERFCURSOR& cursor, const KIVDIAG_PERFRING& ring) {
    // With a capacity of 4 and three records, the walk starts at 0 and stops before 2. Once
    // wrapped, with the next write at 1, it takes 1, 2 and 3 and stops before 0. The position may
    // also equal the capacity, as after an import. An empty ring begins at its end.
    const int count = ring.capacity(), next = std::clamp(ring.writePosition, 0, count);
    cursor = {.count = count, .wrapped = ring.wrapped};
    if (count == 0) return;
    cursor.first = cursor.position = ring.wrapped ? next % count : 0;
    cursor.last = next > 0 ? next - 1 : ring.wrapped ? count - 1 : 0;
}

juce::XmlElement* kivDiagPerfAddElement(juce::XmlElement& parent, const KIVDIAG_PERFREC& record) {
    juce::XmlElement* const element = makeElement(record).release();
    parent.addChildElement(element);
    return element;
}

bool kivDiagPerfAddNested(juce::XmlElement& parent, KIVDIAG_PERFCURSOR& cursor, const KIVDIAG_PERFRING& ring) {
    if (cursor.atEnd()) return false;
    // The element is added even if its end is missing, and the cursor is left after all that it
    // took. A record that is no begin also gives false.
    juce::XmlElement* const element = Walk{cursor, ring}.takeElement(0).release();
    parent.addChildElement(element);
    return element->hasAttribute("end");
}

void KIVDIAGOBJ::clearPerfDocument() { theTrace.document.reset(); }
void KIVDIAGOBJ::rebuildPerfDocument() { buildPerfDocument(theTrace.ring, ticksPerNanosecond()); }

void KIVDIAGOBJ::buildPerfDocument(const KIVDIAG_PERFRING& ring, double nsTick) {
    auto root = std::make_unique<juce::XmlElement>("VORNPERFDIAG");
    root->setAttribute("nsTick", nsTick);
    root->setAttribute("version", 1);
    KIVDIAG_PERFCURSOR cursor;
    kivDiagPerfCursorBegin(cursor, ring);
    Walk walk{cursor, ring};
    walk.skipToHighestRank();
    walk.takeChildren(*root, nullptr, 0);
    traceToFill().document = std::move(root);
}

bool KIVDIAGOBJ::setPerfDocumentXml(const juce::String& text) {
    Element parsed = kivParseXml(text);
    // Text that does not parse leaves the earlier document in place.
    if (!parsed) return false;
    traceToFill().document = std::move(parsed);
    return true;
}

bool KIVDIAGOBJ::importPerfText(const juce::String& text) {
    constexpr int kHeadLines = 2;
    const auto lines = juce::StringArray::fromLines(text);
    if (lines.size() <= kHeadLines || lines[0].trim() != kTitleLine || !lines[1].contains(kTickKey)) return false;

    KIVDIAG_PERFRING ring;
    for (int line = kHeadLines; line < lines.size(); ++line) ring.records.push_back(parseRecord(lines[line]));
    ring.records.emplace_back();  // the newest record is never read
    // Three lines and the extra record make a capacity of 4 and a last position of 3, so the walk
    // takes the three.
    ring.writePosition = ring.capacity();
    const double nsTick = lines[1].fromFirstOccurrenceOf(":", false, false).getDoubleValue();
    // A rate that is missing, zero, negative or not finite becomes 1.
    buildPerfDocument(ring, nsTick > 0 && std::isfinite(nsTick) ? nsTick : 1.0);
    return true;
}
