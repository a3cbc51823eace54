// The engine library as all the bridges of a process share it: it lives while any of their instances does.
#pragma once

#include "vorn.h"

// Any thread but the audio thread. Answers the new instance's index, or an error, which is logged. An instance whose
// rate is to come is silent until it is given one.
int CreateDSPInstance(bool rateToCome = false);
KivResultCode DestroyDSPInstance(int instance);

// Any thread. Whether the instance has asked for a clock ping since the last call.
bool axioTakePingRequest(int instance);

// The engine's sample reader: decodes the first two channels of a WAVE, AIFF or AIFC file at an absolute path.
// A failure leaves `sound` alone.
KivResultCode axioReadSoundFile(const char* path, VornSoundData& sound);
