/*
 * Prints an engine instance's modulation routes and voice blocks, and checks that each route is
 * found under its own address. The public functions do their work in a callback of
 * VornEng_Inspect, which supplies the engine and its layout. For routes, gatherEnds builds a
 * source and a destination table, which printState and checkTable then read. The tables point into
 * the route blocks instead of copying them, so they are used within that callback. The patch dump
 * needs no tables and walks the voice slots of each part.
 */
#include "vorn_dumps.h"

#include "route/route_block.h"

namespace {

constexpr FourCC kModEngineTag = "SYMO"_cc, kNoInstanceTag = "VORN"_cc;
constexpr const char* kDottedLine = ".   .   .   .   .   .   .   .   .   .   .   .   .";

// Sends each line to the host with the current tag. It holds the host by reference, so the host
// must outlive it. The values end up as printf arguments, which is why callers convert them to the
// exact type the format names, such as long for %ld.
struct Printer {
    void operator()(const char* format, auto... values) const { VornEng_LogPrint(host, tag, format, values...); }
    void line(const char* text) const { (*this)("%s", text); }
    void rule(char mark, size_t length) const { line(std::string(length, mark).c_str()); }
    void pointer(const char* label, const void* address) const { (*this)("%s: %p", label, address); }

    const VornHost& host;
    FourCC tag;
};

// The engine keeps its route ends in the route blocks, so the tables are gathered from those, in slot order.
struct EndTable {
    // `route` and `end` point into the live block, while `level` is a copy taken when the table
    // was gathered.
    struct Entry {
        const FIG* route;
        const VornModEndpoint* end;
        float level;
    };

    // One past the last entry in use.
    int count() const {
        // Searches from the back, so free entries between used ones are counted. With set, free,
        // set, free the answer is 3; with none set it is 0.
        const auto last = std::find_if(entries.rbegin(), entries.rend(), [](auto& each) { return each.end->isSet(); });
        return int(entries.rend() - last);
    }

    // The entry that the route's own address leads to, or -1. In a sound tree that is the entry itself.
    int storedIndex(const Entry& entry) const {
        // Follows the route's slot, part and group ID through the engine and looks for the block
        // found there. If the slot has no block, the search is for a null route, which no entry
        // has, so the answer is -1. Another entry's index means that the address leads to a
        // different route.
        FIG* const top = entry.route->engine->findBlock(entry.route->slotID, entry.route->partIndex);
        const auto found =
            std::ranges::find(entries, top ? top->Find(entry.route->figGroupID) : nullptr, &Entry::route);
        return found == entries.end() ? -1 : int(found - entries.begin());
    }

    const char *heading, *field, *longName;
    std::vector<Entry> entries;
};

using EndTables = std::array<EndTable, 2>;

EndTables gatherEnds(VornContext& engine, const VornLayout& layout) {
    EndTable sources{"SRC", "src", "SOURCE"}, dests{"DST", "dst", "DESTINATION"};
    const auto gather = [&](FIG& block) {
        const auto* const route = dynamic_cast<VornRouteBlock*>(&block);
        if (!route) return;
        // A route with both ends goes into both tables, and one with a single end into one, so the
        // same index in the two tables need not mean the same route.
        if (route->hasSource()) sources.entries.push_back({route, &route->source().endpoint, route->source().level});
        if (route->hasDest()) dests.entries.push_back({route, &route->dest().endpoint, route->dest().level});
    };
    // This walk fixes the index of each entry, which is the number that the dump prints and the
    // check compares.
    for (int slot = 0; slot < layout.size(); ++slot)
        if (FIG* const top = engine.findBlock(layout.row(slot).id, layout.partOf(slot))) top->ForEach(gather);
    return {std::move(sources), std::move(dests)};
}

void printEntry(const Printer& print, const EndTable& table, int index) {
    const EndTable::Entry& entry = table.entries[size_t(index)];
    print.line(kDottedLine);
    // Free entries below the last used one still get a line, so the printed numbers have no gaps.
    if (!entry.end->isSet()) return print("%03d %s is NULL", index, table.heading);

    print("%03d %s valid", index, table.heading);
    print("- %s      : %p", table.field, static_cast<const void*>(entry.end));
    print.pointer("- fig      ", entry.route);
    print("- modflag  : %ld", long(entry.end->usable));
    print("* %s      - - - ", table.field);
    print("- - idx    : %d", table.storedIndex(entry));
    print("- - level  : %f", double(entry.level));
    print.line("- * mod       - - - ");
    // The block at the far end answers all four calls itself.
    const FIG* const block = entry.end->editBlock(*entry.route);
    for (const char* call : {"- - - prmGet  ", "- - - prmSet  ", "- - - propGet ", "- - - propSet "})
        print.pointer(call, block);
    print.pointer("- - - vocChn  ", entry.route->voice);
    print.pointer("- - - blkFig  ", block);
}

void printState(const VornHost& out, const EndTables& tables, const char* text) {
    constexpr size_t kWidth = 49;
    const Printer print{out, kModEngineTag};
    print.rule('~', kWidth);
    print.line("vorn_modengine_DebugPrintState");
    if (text) print.line(text);
    print.line(kDottedLine);
    // "Current" is one past the last entry in use, "max" is the number of entries gathered, free
    // ones included.
    for (const EndTable& table : tables)
        print("%s: %d current of %d max", table.heading, table.count(), int(table.entries.size()));
    for (const EndTable& table : tables) {
        print.rule('-', kWidth);
        for (int index = 0, count = table.count(); index < count; ++index) printEntry(print, table, index);
    }
    print.rule('~', kWidth);
}

void checkTable(const VornHost& out, const EndTable& table) {
    for (int index = 0, count = table.count(); index < count; ++index) {
        const EndTable::Entry& entry = table.entries[size_t(index)];
        if (!entry.end->isSet()) continue;
        const int stored = table.storedIndex(entry);
        // The message gives the entry's own index and then the one its address leads to: "SOURCE 3
        // = 5" means that entry 3 was found at 5. Both faults can be reported for the same entry.
        const auto report = [&](const char* fault) {
            VornEng_LogError(out, kModEngineTag, KIV_ERR_INVALID_PARAM, "MOD ENGINE %s: %s %d = %d", fault,
                             table.longName, index, stored);
        };
        if (stored != index) report("INDEX FAILURE");
        // Compares the code as a whole with the lowest and highest codes made of visible ASCII
        // characters. It is one range test, not a test of each character.
        if (const FourCC block = entry.end->address.slot; block < "!!!!"_cc || block > "~~~~"_cc)
            report("BOGUS BLOCK DATA");
    }
}

// A block's state is its parameter values.
int stateSize(FIG& block) { return int(block.Values().size_bytes()); }

void printBlock(const Printer& print, const VornSlot& slot, FIG& block) {
    // Summed over the blocks that ForEach visits, whereas the stateSize line further down is for
    // this block alone.
    int sizeWithChildren = 0;
    block.ForEach([&](FIG& each) { sizeWithChildren += stateSize(each); });

    print("      name    : %s", slot.name);
    print("      blockid : %s", fourCCText(slot.id).c_str());
    print("      caps    : %08X", slot.mask);
    print("      memSize : %d", sizeWithChildren);
    print.pointer("      memPtr  ", &block);
    // The calls are virtual functions, so each is shown as the type that supplies it.
    print.pointer("      FIG -  pPrep       ", block.type);
    for (const char* call : {"pInit", "pDestroy", "pPropSet", "pPropGet", "pParamSet", "pParamGet", "pShred"})
        print("             %-12s: %p", call, static_cast<const void*>(block.type));
    print("      FIGOBJ figID       : %s", fourCCText(block.figID()).c_str());
    print("             stateSize   : %d", stateSize(block));
    print.pointer("             statePtr    ", block.Values().data());
    print("             figLoca     : %08X", unsigned(block.figLoca));
    print("             figFlags    : %08X", block.type->figFlags);
    print("             figGroupID  : %08X", block.figGroupID);
    print("             baseDepth   : %d", block.baseDepth());
}

void printPatch(const Printer& print, VornContext& engine, const VornLayout& layout, int part) {
    // The range is half open and counts slots of the whole layout. Slots 5 to 8 are three blocks,
    // printed as 00 to 02 because the first slot is subtracted.
    const auto [first, end] = layout.range(VornScope::Voice, part);
    print("  : %02d ------------------------------------------", part);
    print("    pindex            : %d", layout.partOf(first));
    print("    num voice blocks  : %d", end - first);
    print.pointer("    ptr voice blocks  ", &layout.row(first));
    int total = 0;
    for (int slot = first; slot < end; ++slot) {
        FIG& block = *engine.findBlock(layout.row(slot).id, part);
        print("    BLOCK %02d - - - - - - - - - - - -", slot - first);
        printBlock(print, layout.row(slot), block);
        // Adds the block's own values without those of its children, so the total can be smaller
        // than the sum of the memSize lines.
        total += stateSize(block);
    }
    print.line("- - - - - - - - - - - - - -");
    print("Patch %d total block size: %d", part, total);
}

}  // namespace

void vorn_modengine_DebugPrintState(int instance, const char* text, const VornHost& out) {
    VornEng_Inspect(instance, [&](VornContext& engine, const VornLayout& layout) {
        printState(out, gatherEnds(engine, layout), text);
    });
}

void vorn_modengine_CheckIndexes(int instance, int verbosity, const char* text, const VornHost& out) {
    VornEng_Inspect(instance, [&](VornContext& engine, const VornLayout& layout) {
        // Printing and checking use the same tables, so an index in an error is the one shown in
        // the state printed before it.
        const EndTables tables = gatherEnds(engine, layout);
        if (verbosity > 0) printState(out, tables, text);
        for (const EndTable& table : tables) checkTable(out, table);
    });
}

void VornEng_cfg_LogDumpPatchChain(int instance, const VornHost& out) {
    constexpr size_t kWidth = 47;
    // Starts with a general tag because the engine type is known only inside the callback. The
    // lambda holds the printer by reference, so the lines after the callback keep the tag set
    // there.
    Printer print{out, kNoInstanceTag};
    const int result = VornEng_Inspect(instance, [&](VornContext& engine, const VornLayout& layout) {
        print.tag = layout.engineType;
        print.rule('-', kWidth);
        print.line("VornEng_cfg_LogDumpPatchChain");
        print("  patchCount  : %d", layout.partCount);
        print.pointer("  patchList   ", engine.parts.data());
        for (int part = 0; part < layout.partCount; ++part) {
            print.rule('-', kWidth);
            printPatch(print, engine, layout, part);
        }
    });
    // A negative result is reported in the dump itself, and the closing rule follows in either
    // case.
    if (result < 0) {
        print.rule('-', kWidth);
        print.line("  OBJECT IS NULL");
    }
    print.rule('-', kWidth);
}
