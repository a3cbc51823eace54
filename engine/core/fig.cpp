// What every block does unless its type says otherwise.
#include "core/fig.h"

#include <cmath>

#include "core/registry.h"

namespace {

constexpr size_t kChunkHeadSize = 8;       // version and count
constexpr size_t kNamedHeadPadding = 128;  // between the name and the count

// Reads the version word off the chunk, so on KIV_OK the caller's reader stands at whatever
// follows it. A chunk shorter than the head is refused before any word is read.
int checkHead(VornChunkReader& chunk, uint32_t minVersion) {
    if (chunk.remaining() < kChunkHeadSize) return KIV_ERR_INVALID_PARAM;
    return chunk.word() < minVersion ? KIV_ERR_FILE_FORMATTOOOLD : KIV_OK;
}

}  // namespace

// The order matters. Bind comes before Init, so Init finds the engine, the slot and the sample
// rate, and portSlots is set by then because a parameter set may consult it (see PortModeSet).
// OfferPorts comes last, so its assignment replaces any that Init's sets have chosen. An
// unregistered type gives null before anything is touched.
std::unique_ptr<FIG> FIG::Create(FourCC type, const FIGOBJ& place, const VornPortSlots& ports) {
    const VornFigRow* row = VornFigRegistry_Find(type);
    if (!row) return nullptr;
    std::unique_ptr<FIG> block = row->pPrep();
    block->Bind(place);
    block->serial = ++place.engine->treeRevision;
    block->portSlots = ports;
    block->Init();
    if (ports.word) block->OfferPorts(ports);
    return block;
}

// Storing a value over itself looks idle, but ParamSet also runs ParamChanged, and so each row
// gets its derived state. A value is read only when its turn comes: if an earlier row's
// ParamChanged has overwritten a later one, the new value is what gets set.
void FIG::Init() {
    const auto values = Values();
    for (size_t i = 0; i < values.size(); ++i) ParamSet(int(i), values[i]);
}

// What the children answer is dropped; the result is KIV_OK in any case.
int FIG::Event(const kivMediaEvent& event) {
    for (const auto& child : children) child->Event(event);
    return KIV_OK;
}

void FIG::Bind(const FIGOBJ& place) {
    // Only the FIGOBJ part is overwritten; parameters, ports and children stay. It must come
    // first, since ChildPlace copies the new place from this block. Placed comes last and finds
    // the children already bound.
    static_cast<FIGOBJ&>(*this) = place;
    for (int i = 0; i < children.size(); ++i) children[i].Bind(ChildPlace(i));
    Placed();
}

// The children have their new rate, and have run RateChanged, before this block's own RateChanged.
// Bind also copies a rate but does not call RateChanged.
void FIG::SetSampleRate(float rate) {
    sampleRate = rate;
    for (const auto& child : children) child->SetSampleRate(rate);
    RateChanged();
}

void FIG::FinishLoad() {
    for (const auto& child : children) child->FinishLoad();
    LoadFinished();
}

// Code that runs in all copies, such as a ParamChanged, can call this without a test of its own:
// outside the edit copy it does nothing.
void FIG::ContentsChanged() const {
    if (isEdit()) engine->contentsChanged = true;
}

// ---- Parameters

int FIG::ParamSet(int index, float value) {
    // The cast turns a negative index into a huge one, so a single comparison refuses both ends.
    if (size_t(index) >= table.size()) return type->errors.setIndex;
    if (!row(index).accepts(value)) return type->errors.setValue;
    // Stored before the call, so that ParamChanged can read the new value. ParamChanged runs even
    // when the value is the same as before.
    Values()[size_t(index)] = value;
    ParamChanged(index);
    return KIV_OK;
}

void FIG::Unmodulate(int index, const FIG& resting) {
    // The comparison spares a ParamChanged where the value already rests.
    if (const float value = resting.ParamValue(index); value != ParamValue(index)) ParamSet(index, value);
}

VornParmInfo FIG::ParamInfo(int index) const {
    const VornParam& from = row(index);
    VornParmInfo info{from.min,          from.max, from.def, from.step, from.vflag,
                      int32_t(from.ena), from.rw,  from.rt,  from.xflag};
    vorn_StrCopy(info.name, from.name);
    return info;
}

bool FIG::IsLive(int index) const {
    // The bounds test must stand first: ParamCount may exceed the table, and row() does not check.
    return size_t(index) < table.size() && row(index).rw == kParmRead && (row(index).rt & kParmSource);
}

// ---- Properties

int FIG::PropSet(FourCC property, int32_t word, const void* data) {
    switch (property) {
        case kVornPropID_Bypass:
            if (type->figFlags & kFigNoBypass) return KIV_ERR_NOT_ALLOWED;
            bypassed = word != 0;
            return KIV_OK;
        case kVornPropID_Reset: Reset(); return KIV_OK;
        // Without the container test, a block that has no children would answer KIV_OK to
        // kVornPropID_GroupRemoveAll.
        default: return type->figFlags & kFigContainer ? GroupPropSet(property, word, data) : KIV_ERR_NOT_FOUND;
    }
}

int FIG::PropGet(FourCC property, int32_t& word, void* data) {
    // For the ParmInfo, ParmExtra and ParmString properties, word comes in as the parameter index.
    // ParamCount may differ from the table's size, so the larger of the two is the limit.
    const bool isParam = word >= 0 && word < std::max(ParamCount(), int(table.size()));
    switch (property) {
        case kVornPropID_ObjID: return answerWord(word, figID());
        case kVornPropID_ObjName:
        case kVornPropID_ObjLongName: return answerText(data, type->name);
        case kVornPropID_ObjVersion: return answerWord(word, type->version);
        case kVornPropID_Latency:
        case kVornPropID_Draw_Count: return answerWord(word, 0);
        // The float's bits travel in the integer word, not a rounded number: 44100 arrives as
        // 0x472C4400.
        case kVornPropID_SampleRate: return answerWord(word, std::bit_cast<int32_t>(sampleRate));
        // Two answers: word gets the present state, and data, if given, gets whether bypass is
        // allowed at all.
        case kVornPropID_Bypass: word = bypassed; return answer(data, int32_t(!(type->figFlags & kFigNoBypass)));
        case kVornPropID_ParmCount: return answerWord(word, ParamCount());
        case kVornPropID_ParmInfo: return isParam ? answer(data, ParamInfo(word)) : KIV_ERR_INVALID_PARAM;
        case kVornPropID_ParmExtra: return isParam ? answer(data, ParamExtra(word)) : KIV_ERR_INVALID_PARAM;
        case kVornPropID_ParmString: {
            // The caller's record is both question and answer: the text is made for the value in
            // it, not for the stored one.
            auto* request = static_cast<VornParmString*>(data);
            if (!isParam || !request) return KIV_ERR_INVALID_PARAM;
            return answerText(request->text, ParamText(word, request->value).view());
        }
        default: return GroupPropGet(property, word, data);
    }
}

// ---- Chunks

void FIG::SaveChunk(VornChunkWriter& chunk) {
    chunk.word(type->version);
    chunk.values(Values());
}

int FIG::LoadParams(VornChunkReader chunk, uint32_t minVersion) {
    const int result = checkHead(chunk, minVersion);
    if (result >= 0) ReplayValues(chunk);
    return result;
}

int FIG::LoadParamArray(VornChunkReader chunk, uint32_t minVersion) {
    const int result = checkHead(chunk, minVersion);
    if (result >= 0) CopyValues(chunk);
    return result;
}

void FIG::ReplayValues(VornChunkReader& chunk) {
    // With 10 rows and a stored count of 7, rows 0 to 6 are set and 7 to 9 keep what they hold;
    // surplus stored values stay unread. A refused value has been read all the same, so the next
    // row still gets its own.
    const int count = std::min(chunk.count(), int(table.size()));
    for (int i = 0; i < count; ++i) ParamSet(i, chunk.value());
}

void FIG::CopyValues(VornChunkReader& chunk) {
    const auto count = size_t(chunk.count());
    const auto values = Values();
    for (size_t i = 0; i < values.size(); ++i) {
        const float stored = i < count ? chunk.value() : table[i].def;
        // Only finiteness is checked here, not the row's range, and ParamChanged does not run. A
        // caller must bring derived state up to date itself.
        values[i] = std::isfinite(stored) ? stored : table[i].def;
    }
}

// LoadNamedChunk reads the same fields in the same sizes. A change to one of them here alone would
// make it take the count from the wrong place.
void FIG::SaveNamedChunk(VornChunkWriter& chunk, uint32_t magic, const VornText& name) {
    chunk.word(type->version);
    chunk.word(magic);
    chunk.text(name.view(), kVornTextSize);
    chunk.zeros(kNamedHeadPadding);
    chunk.values(Values());
}

int FIG::LoadNamedChunk(VornChunkReader chunk, uint32_t magic, VornText& name) {
    // A minimum of 0 can never be too old, so this tests only the length, which here covers the
    // version and the magic word.
    if (const int result = checkHead(chunk, 0); result < 0) return result;
    if (chunk.word() != magic) return KIV_ERR_FILE_UNKNOWNTYPE;
    name = VornText(chunk.text(kVornTextSize));
    chunk.skip(kNamedHeadPadding);
    ReplayValues(chunk);
    return KIV_OK;
}

// ---- Ports

void FIG::OfferPorts(const VornPortSlots& ports) {
    portSlots = ports;
    // A channel that is not offered becomes kPortNone: one input and two outputs give input A, no
    // input B, and both outputs.
    const auto input = [&](int channel) { return channel < ports.inputCount() ? ports.input(channel) : kPortNone; };
    const auto output = [&](int channel) { return channel < ports.outputCount() ? ports.output(channel) : kPortNone; };
    AssignPorts(VornPortAssign::of(input(0), input(1), output(0), output(1)));
}

void FIG::AssignPorts(const VornPortAssign& ports) {
    portAssign = ports;
    PortsChanged();
}

void FIG::PortModeSet(float value, bool readsInputs) {
    // For each mode, the offered channels that become input A, input B, output A and output B.
    constexpr int kA = 0, kB = 1, kNo = -1;
    // The row number is the mode, in the order of the names in PortModeText. Row 7, B->AB, feeds
    // the offered input B to the block as its first input.
    constexpr std::array<std::array<int, 4>, 9> kChannels{{{kNo, kNo, kNo, kNo},
                                                           {kNo, kNo, kA, kNo},
                                                           {kNo, kNo, kB, kNo},
                                                           {kNo, kNo, kA, kB},
                                                           {kA, kNo, kA, kNo},
                                                           {kB, kNo, kB, kNo},
                                                           {kA, kNo, kA, kB},
                                                           {kB, kNo, kA, kB},
                                                           {kA, kB, kA, kB}}};

    const int mode = toInt(value);
    // Starts from the present ports, so a refused mode assigns the same ones again; PortsChanged
    // still runs.
    VornPortAssign ports = portAssign;
    if (size_t(mode) < kChannels.size()) {
        const auto [inA, inB, outA, outB] = kChannels[size_t(mode)];
        // A block that reads inputs needs a mode with an input, and one that does not read them
        // needs a mode without. Testing inA is enough, as no row has an input B alone.
        const bool suitsBlock = mode == audioblock::kNop || readsInputs == (inA != kNo);
        // The highest channel used must be among those offered. B->B uses channel 1 on both sides,
        // so it needs two inputs and two outputs.
        if (suitsBlock && std::max(inA, inB) < portSlots.inputCount() &&
            std::max(outA, outB) < portSlots.outputCount()) {
            const auto input = [&](int channel) { return channel == kNo ? kPortNone : portSlots.input(channel); };
            const auto output = [&](int channel) { return channel == kNo ? kPortNone : portSlots.output(channel); };
            ports = VornPortAssign::of(input(inA), input(inB), output(outA), output(outB));
            // of() is given ports, not the mode asked for, so that is noted here for PortModeValue
            // and PortModeText.
            ports.mode = mode;
        }
    }
    AssignPorts(ports);
}

// The added 0.49 keeps the mode whether the reader truncates or rounds: 4.49 gives 4 either way.
float FIG::PortModeValue() const { return portAssign.mode <= audioblock::kABToAB ? float(portAssign.mode) + 0.49f : 0; }

VornText FIG::PortModeText() const {
    constexpr std::array kNames{"NOP", "->A", "->B", "->AB", "A->A", "B->B", "A->AB", "B->AB", "AB->AB"};
    return VornText::format("%s (%d->%d)", nameAt(kNames, portAssign.mode, "???").data(), portAssign.inputCount,
                            portAssign.outputCount);
}
