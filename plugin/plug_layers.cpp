/*
 * Keeps the bridge's callbacks and hands them to the processor, which is also asked for the sample
 * rate.
 */
#include "plug_layers.h"

#include "plug_processor.h"
#include "plug_registry.h"

KivResultCode kivax_juce_plug::open(int hostId, KivAudioCallback audio, KivNotifyCallback notify, void* userData, int,
                                    int) {
    audioCallback = audio;
    notifyCallback = notify;
    callbackData = userData;
    processor = jucePlugInstanceRegistry::find(hostId);
    // The callbacks are stored by now, as they must be: attachAudioLayer() reads them back through
    // getCallbacks() at once.
    if (processor) processor->attachAudioLayer(this);
    return KIV_OK;
}

float kivax_juce_plug::getSampleRate() { return processor ? processor->getCachedSampleRate() : kDefaultSampleRate; }

KivResultCode kivax_juce_plug::getCallbacks(KivAudioCallback& audio, KivNotifyCallback& notify, void*& userData) {
    audio = audioCallback;
    notify = notifyCallback;
    userData = callbackData;
    return KIV_OK;
}
