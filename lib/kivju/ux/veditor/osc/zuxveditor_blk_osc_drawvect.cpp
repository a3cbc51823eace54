/*
 * Asks the engine for the samples of a wave sequence and passes them to the base drawing as a
 * record. Setup copies the engine address from the editor, draws once and joins the fast ticks.
 * Ticks and changes of bounds then refill the same two buffers.
 */
#include "osc/zuxveditor_blk_osc_drawvect.h"

#include "params/oscillators.h"
#include "ved_engine.h"

namespace {

constexpr int kTicksPerRefresh = 4;

}  // namespace

void zuxveditor_blk_osc_shapetresk_drawvect::setupShapeDrawing(const zux& editor, int highlightedWave) {
    setEngineObject(editor.getEngineObject());
    setEngineBlockId(editor.getEngineBlockId());
    setEngineParamId(editor.getEngineParamId());
    wave = highlightedWave;
    refreshShapeDrawing();
    getApp().zuxaAddTickFast(*this);
}

void zuxveditor_blk_osc_shapetresk_drawvect::applyBounds() {
    zuxi_drawvect::applyBounds();
    refreshShapeDrawing();
}

void zuxveditor_blk_osc_shapetresk_drawvect::onFastTick() {
    // The count starts at 0, so the first tick refreshes; after that it runs 3, 2, 1, 0 and every
    // fourth tick does.
    if (--ticksToRefresh > 0) return;
    ticksToRefresh = kTicksPerRefresh;
    refreshShapeDrawing();
    repaintNow();
}

void zuxveditor_blk_osc_shapetresk_drawvect::refreshShapeDrawing() {
    // Must come before the request takes the buffers' addresses, since resizing can move them.
    values.resize(size_t(getWidth() + 1));
    waveMasks.resize(values.size());

    zuxDrawVectRec record;
    record.mainColour = wave > 0 ? kivThemeGetScopeColor_Wav1D() : kivThemeGetScopeColor_Trace();
    record.highlightColour = kivThemeGetScopeColor_Wav1H();
    record.window = zuxRect::from(getLocalBounds());
    record.amplitudeRange = 1.3f;
    record.gridSpan = 1.2f;

    VornDrawRequest request{.count = int32_t(values.size()), .samples = values.data(), .waveMasks = waveMasks.data()};
    int32_t object = oscmodes::kDrawPass;
    const auto sub = VornPath(getEngineParamId());
    if (vedEngine(*this).propGet(getEngineBlockId(), sub, kVornPropID_Draw_Object, object, &request) >= 0) {
        // Keeps the selected wave's bit: wave 3 keeps 1 << 2 = 4. On wave 0 the masks become 0.
        for (int32_t& mask : waveMasks) mask &= wave > 0 ? 1 << (wave - 1) : 0;
        record.sampleCount = request.count;
        record.gridDivisions = request.divisions;
        record.samples = values.data();
        record.highlightFlags = waveMasks.data();
    }
    setRecord(record);
}
