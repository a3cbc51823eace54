// Any sequence of engine calls between renders.
#include <random>
#include <utility>

#include "core/slots.h"
#include "fuzzer.h"

namespace {

// Turns the input into calls, most of which address something that exists.
class Caller {
public:
    explicit Caller(FuzzInput input) : input(input) {}

    // Each call takes at least the byte that chooses it, so the loop ends.
    void run() {
        while (!input.empty()) call();
        playChecked(engine);
        require(engine.load(engine.save()) >= 0, "what was saved can be loaded");
    }

private:
    // Exhausted input reads as 0, so a call cut off halfway still finishes, with zeros.
    int byte() {
        if (input.empty()) return 0;
        return int(std::exchange(input, input.subspan(1)).front());
    }

    // Reads one byte, or two with the low one first for a count above 256: for 300, the bytes 0x10
    // and 0x02 make 528, which gives 228. A count of zero or less gives 0 but still uses up a
    // byte.
    int below(int count) {
        const int low = byte();
        return count > 0 ? (count > 256 ? low | byte() << 8 : low) % count : 0;
    }

    template <class T, size_t N>
    T oneOf(const T (&choices)[N]) {
        return choices[below(N)];
    }

    void pickBlock() {
        static const VornLayout layout = *VornLayout::of({});
        block = {layout.row(below(layout.size())).id};
        // Goes one level deeper for three byte values in four. Exhausted input stops the descent,
        // as its 0 ends the loop.
        while (vornPathDepth(block.path) < kVornMaxDepth && engine.childCount(block) > 0 && byte() % 4)
            block.path = vornChildPath(block.path, 1 + below(engine.childCount(block)));
    }

    void setParam() {
        const int index = below(engine.getProp(block, kVornPropID_ParmCount) + 1);
        VornParmInfo row;
        engine.getProp(block, kVornPropID_ParmInfo, index, &row);
        const float inRange = std::lerp(row.min, row.max, float(byte()) / 255);
        // Seven byte values in eight keep the interpolated value, where a byte of 51 in a range of
        // 0 to 10 gives 2; the rest pick a limit, a huge value, NaN or a subnormal.
        engine.set(block, index, byte() % 8 ? inRange : oneOf({row.min, row.max, 1e30f, -1e30f, NAN, 1e-40f}));
        engine.text(block, index);
    }

    void addChild() {
        VornGroupInfo type;
        engine.getProp(block, kVornPropID_GroupTypeInfo, below(engine.getProp(block, kVornPropID_GroupTypeCount)),
                       &type);
        // The position runs from -1 to 2. After a successful add, an odd byte moves on to the last
        // child, so that later calls can nest deeper.
        if (engine.setProp(block, kVornPropID_GroupAdd, below(4) - 1, &type.type) >= 0 && byte() % 2)
            block.path = vornChildPath(block.path, engine.childCount(block));
    }

    void chooseRouteEnd() {
        const bool source = byte() % 2;
        VornRouteOptionList list;
        engine.getProp(block, source ? kVornPropID_RouteSourceOptions : kVornPropID_RouteDestOptions, 0, &list);
        // below(0) would give index 0, which an empty list does not have.
        if (list.options.empty()) return;
        const VornRouteOption& option = list.options[size_t(below(int(list.options.size())))];
        engine.setProp(block, source ? kVornPropID_RouteSource : kVornPropID_RouteDest, 0, &option);
    }

    void draw() {
        std::vector<float> samples(size_t(2 + byte()));
        std::vector<int32_t> masks(samples.size());
        VornDrawRequest request{.count = int(samples.size()), .samples = samples.data(), .waveMasks = masks.data()};
        engine.getProp(block, kVornPropID_Draw_Object, below(22), &request);
    }

    void call() {
        // Values 16 to 19 have no case of their own and fall to setParam, which makes it the most
        // frequent call.
        switch (below(20)) {
            case 0:
            case 1: pickBlock(); break;
            case 2:
                engine.setType(block.slot,
                               FourCC(engine.getProp(block, kVornPropID_ChoiceType,
                                                     below(engine.getProp(block, kVornPropID_ChoiceCount)))));
                break;
            case 3: addChild(); break;
            // `block` keeps its address after the removal, so later calls may use one that no
            // longer exists until pickBlock chooses anew.
            case 4: engine.remove(block); break;
            case 5:
                engine.setProp(
                    block,
                    oneOf({kVornPropID_Bypass, kVornPropID_Reset, kVornPropID_GroupRemoveAll, kVornPropID_ResetParams}),
                    byte() % 2);
                break;
            case 6: chooseRouteEnd(); break;
            case 7: draw(); break;
            case 8: savedBlock = engine.save(kVornPropID_BlockBuffer, block); break;
            // `block` may have changed since the save, so the data can meet a block of another
            // kind; before the first save they are empty.
            case 9: engine.load(savedBlock, kVornPropID_BlockBuffer, block); break;
            case 10: engine.noteOn(byte(), byte()); break;
            case 11: engine.midi(byte() | 0x80, byte(), byte()); break;
            case 12:
                engine.post({.code = kEvent_Transport,
                             .dataA = kivPackTimeSignature(byte(), byte()),
                             .dataB = byte(),
                             .valueA = oneOf({120.0f, 1e-30f, 1e30f, -1.0f}),
                             .valueB = oneOf({0.0f, -4.0f, 1e30f, NAN})});
                break;
            case 13:
                if (byte() % 8 == 0) engine.setRate(oneOf({8000.0f, 40000.0f, 200000.0f, 384000.0f}));
                break;
            case 14: engine.set({kVornSlot_Controls, kVornPath_ControlId}, below(4), byte() / 64.0 - 2); break;
            // At most 599 frames, which fits the 600 that renderChecked's arrays hold.
            case 15: renderChecked(engine, below(600)); break;
            default: setParam();
        }
    }

    FuzzInput input;
    EngineRig engine{44100, kFuzzConfig};
    VornBlockAddress block{kVornSlot_Filter1};
    EngineRig::Bytes savedBlock;
};

}  // namespace

std::vector<EngineRig::Bytes> makeSeeds() {
    // The default seed makes the same 200 inputs on every run.
    std::minstd_rand random;
    std::vector<EngineRig::Bytes> seeds(200, EngineRig::Bytes(300));
    for (auto& seed : seeds) std::ranges::generate(seed, [&] { return std::byte(random() >> 8); });
    return seeds;
}

void fuzz(FuzzInput input) { Caller(input).run(); }
