// Plays a sound at any speed, through a windowed sinc of 32 taps. It is flat to 0.4 of the sound's rate and holds
// images 65 dB down. Above normal speed the kernel widens with it, so that nothing folds back; that ends three octaves
// up, where a sample costs eight times as much.
#pragma once

#include <span>

// Builds the kernels. Not on the audio thread.
void vornosc_InitResampler();

// Fills `out` from `position` (in samples of `sound`, not negative) on, at a speed that moves in a straight line from
// `from` to `to` samples at a time across it, ending on `to`. Around the sound is silence or, with `loop`, the sound
// again. Gives the position after the last sample.
double vornosc_Resample(std::span<const float> sound, bool loop, double position, double from, double to,
                        std::span<float> out);
