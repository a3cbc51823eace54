// What the slope generator and the portamento share: one glide for each note.
#pragma once

#include "mod/modulator.h"
#include "mod/segment.h"

inline constexpr auto kGlideGateRows = rows({noteGatesRow("#note gates").noDest(), gateRow("#start gate").noDest()});
inline constexpr auto kGlideTimeRows = rows({timeRow("slope time", 0.1), fineRow("slope fine")});
inline constexpr auto kGlideTailRows = join(kHoldRows, rows({gateOutRow("gate out beg"), gateOutRow("gate out end")}));

// `Row` is the type's parameter enum, and `Base` a VornModulator.
template <class Row, class Base>
class VornNoteGlide : public Base {
public:
    void ParamChanged(int index) override {
        if (index == modcommon::kFreezeGate) slope.frozen = switchedOn(this->stored(index));
        if (index == Row::kShape) slope.segment.curve = toInt(this->stored(index));
        Base::ParamChanged(index);
    }

    void Shred(const VornPass& pass) override { this->stored(modcommon::kOutput) = slope.render(nullptr, pass.count); }

protected:
    using Base::Base;

    void Triggered(int index) override {
        if (index == modcommon::kResetTrig) slope.restart();
        if (index == Row::kHoldTrig) this->stored(Row::kHoldOutput) = this->stored(modcommon::kOutput);
    }

    VornText LongNameSuffix() const override { return show<" (%0.3fs)">(this->ParamValue(Row::kTime)); }

    void startGlide(const kivMediaEvent& event) {
        last = VornNoteMemory::of(event);
        slope.draw = this->engine->noise.nextDraw();
        slope.restart();
        this->runState = kStageStarted;
    }

    // `level` under the velocity response of a curve row.
    float byVelocity(int curveRow, float scale, float level) const {
        return vornwav_ShapeMorph(toInt(this->ParamValue(curveRow)), scale, last.velocity, level, slope.draw);
    }

    // The value of a row, given the stored one.
    float reading(int index, float value) const {
        if (index == Row::kGateOutBegin) return this->unlessBypassed(slope.gliding());
        if (index == Row::kGateOutEnd) return this->unlessBypassed(slope.ended());
        return index == modcommon::kOutput ? this->unlessBypassed(value) : value;
    }

    Slope slope;
    VornNoteMemory last;
};
