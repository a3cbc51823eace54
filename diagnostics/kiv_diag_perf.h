// The performance trace: a ring of timed records, its text in the log, and a document that shows what ran inside what.
// One thread at a time. To trace a piece of code:
//
//     kivDiagPerfStart(4096);
//     kivDiagPerfRecord(kPerfAuBegBlock, "FF1P"_cc);  ...  kivDiagPerfRecord(kPerfAuEndBlock, "FF1P"_cc);
//     kivDiagPerfStop();
//     kivDiagPerfLogDump();
#pragma once

#include <juce_core/juce_core.h>

#include "kiv_diag.h"
#include "kiv_fourcc.h"

// clang-format off
enum KivPerfType {
    kPerfUnused,
    kPerfAuBegAudio, kPerfAuBegAlgo, kPerfAuBegBlock, kPerfAuBegComp, kPerfAuBegNum, kPerfAuTrigger, kPerfAuError,
    kPerfAuEndAudio, kPerfAuEndAlgo, kPerfAuEndBlock, kPerfAuEndComp, kPerfAuEndNum,
    kPerfUiBegHost, kPerfUiBegBlock, kPerfUiBegComp, kPerfUiTrigger, kPerfUiError,
    kPerfUiEndHost, kPerfUiEndBlock, kPerfUiEndComp,
    kPerfTypeCount
};
// clang-format on

enum class KivPerfClass { Begin, End, Trigger, Other };

// Deeper begins become plain elements. With the root and such an element, a document stays within what kivParseXml
// reads.
inline constexpr int kPerfMaxNesting = 60;

struct KIVDIAG_PERFREC {
    uint64_t ticks = 0;  // of the high-resolution counter
    int type = kPerfUnused;
    FourCC name = 0;
    uint32_t sub = 0;  // a second code; a number in the two NUM types
};

struct KIVDIAG_PERFRING {
    int capacity() const { return int(records.size()); }

    int writePosition = 0;
    bool wrapped = false;  // the oldest record is then the one at the write position
    std::vector<KIVDIAG_PERFREC> records;
};

// A walk from a ring's oldest record up to, and without, its newest, which may be half written.
struct KIVDIAG_PERFCURSOR {
    bool atEnd() const { return position == last; }
    void advance() { position = (position + 1) % count; }

    int count = 0, position = 0, first = 0, last = 0;
    bool wrapped = false;
};

// Starts with an empty ring. Stopping keeps the records.
void kivDiagPerfStart(int capacity);
void kivDiagPerfStop();
bool kivDiagPerfIsEnabled();
bool kivDiagPerfIsDisabled();
// Real-time safe. Does nothing while stopped.
void kivDiagPerfRecord(KivPerfType type, FourCC name, uint32_t sub = 0);

void kivDiagPerfLogDump();

// The service's own, or null.
const juce::XmlElement* kivDiagPerfGetDocument();
bool kivDiagPerfSetDocumentXml(const juce::String& text);
// Reads the lines of a dump, without its two separators.
bool kivDiagPerfImportText(const juce::String& text);

// kPerfUnused for an unknown name.
int kivDiagPerfTypeFromName(const juce::String& text);
// The error types and unknown ones answer as kPerfUnused.
KivPerfClass kivDiagPerfTypeInfo(int type, const char** category = nullptr, const char** domain = nullptr,
                                 const char** typeName = nullptr);

void kivDiagPerfCursorBegin(KIVDIAG_PERFCURSOR& cursor, const KIVDIAG_PERFRING& ring);
juce::XmlElement* kivDiagPerfAddElement(juce::XmlElement& parent, const KIVDIAG_PERFREC& record);
// Adds the begin record at the cursor, with all up to its end below it. False when the end was not found.
bool kivDiagPerfAddNested(juce::XmlElement& parent, KIVDIAG_PERFCURSOR& cursor, const KIVDIAG_PERFRING& ring);
