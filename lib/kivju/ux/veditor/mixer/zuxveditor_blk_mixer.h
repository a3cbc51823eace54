// The editors of the voice's and the kit's mixers. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"

class zuxveditor_blk_mixer : public zuxveditor_blk {
protected:
    zuxveditor_blk_mixer(const vedBlockSetup& setup, const juce::String& mixerTitle) : zuxveditor_blk(setup) {
        title = mixerTitle;
    }

    // A column of the first three rows: the level over the balance over the polarity.
    void ve_buildStrip(int column, std::string_view caption, int level, int balance, int polarity) {
        using namespace ved;
        const Cell strip[] = {{0, column, knob(level).named(caption)},
                              {1, column, centred(balance).noName()},
                              {2, column, selector(polarity).noName().up(kLabelHeight)}};
        ve_Place(G2, strip);
    }
};

// The amp's master sends.
class zuxveditor_blk_mixer_vamp : public zuxveditor_blk_mixer {
public:
    explicit zuxveditor_blk_mixer_vamp(const vedBlockSetup& setup);

private:
    void ve_buildLayout() override;
};

// The mix of one of the amp's envelopes, whose index comes in place of the sub index.
class zuxveditor_blk_mixer_vamp_env : public zuxveditor_blk_mixer {
public:
    explicit zuxveditor_blk_mixer_vamp_env(const vedBlockSetup& setup);

private:
    void ve_BuildTitle() override;
    void ve_buildLayout() override;
    // These take the top of their section and answer that of the next.
    int ve_buildLevels(int y);
    int ve_buildInputPans(int y);
    void ve_buildOutputPans(int y);
    void ve_buildHeading(int y, const juce::String& section);
    void ve_buildInputRow(int y, ved::Layout row);
    // One control for each bus: `row` of the envelope's group is that of the first.
    void ve_buildOutputRow(int y, ved::Control row);

    const int envIndex;
    const int envCount;  // when the editor was made
};

// The routes from the sources into the filters. At the sides, only those of the page's block.
class zuxveditor_blk_mixer_osc : public zuxveditor_blk_mixer {
public:
    explicit zuxveditor_blk_mixer_osc(const vedBlockSetup& setup);

private:
    void ve_buildLayout() override;

    const FourCC hostBlockId;  // of the page, which passes it in place of the sub index
};

// The sends of the audio input and of the feedback path.
class zuxveditor_blk_mixer_kitpre : public zuxveditor_blk_mixer {
public:
    explicit zuxveditor_blk_mixer_kitpre(const vedBlockSetup& setup);

private:
    void ve_buildLayout() override;

    const FourCC hostBlockId;  // as above
};

// The bus returns, the limiter and the feedback delays.
class zuxveditor_blk_mixer_kitpost : public zuxveditor_blk_mixer {
public:
    explicit zuxveditor_blk_mixer_kitpost(const vedBlockSetup& setup);

private:
    void ve_buildLayout() override;
};

// The four outputs of the sarel engine.
class zuxveditor_blk_mixer_kitsarel : public zuxveditor_blk_mixer {
public:
    explicit zuxveditor_blk_mixer_kitsarel(const vedBlockSetup& setup);

private:
    void ve_buildLayout() override;
};
