// Events: notes, controllers and the host's transport on their way into an engine instance.
#pragma once

#include <cmath>

#include "kiv_fourcc.h"

// clang-format off
inline constexpr FourCC
    kEvent_Empty       = "a..."_cc,  // also the mark of an event that a render has applied
    kEvent_Midi        = "a.mi"_cc,  // dataA status, dataB and dataC the data bytes
    kEvent_SysEx       = "a.mx"_cc,
    kEvent_NoteOn      = "a+no"_cc,  // dataA note, dataB velocity 0..127, valueA velocity 0..1, dataC legato
    kEvent_NoteOff     = "a+nf"_cc,
    kEvent_NoteOffAll  = "a+ng"_cc,
    kEvent_NoteKill    = "a+nk"_cc,  // ends every voice at once
    kEvent_NoteOverlap = "a+nl"_cc,  // to the amp: another voice has started on this note
    kEvent_NoteUpdate  = "a+nu"_cc,  // to a sounding voice: it goes on with this note
    kEvent_Transport   = "a+tu"_cc,  // dataA time signature, dataB flags, valueA tempo, valueB quarter notes
    kEvent_ClockPing   = "a,cp"_cc;  // plays the notes that the generator has queued
// clang-format on

// Who made an event. A note-off ends only the notes of its own source.
enum : int32_t { kSource_Midi = 0, kSource_Keyboard = 1, kSource_Transport = 2, kSource_Generator = 98 };

enum : int32_t { kTransport_Stopped = 1, kTransport_Playing = 2, kTransport_Recording = 4, kTransport_Looping = 8 };

enum : int32_t {
    kMidi_NoteOff = 0x80,
    kMidi_NoteOn = 0x90,
    kMidi_PolyPressure = 0xA0,
    kMidi_Controller = 0xB0,
    kMidi_ChannelPressure = 0xD0,
    kMidi_PitchBend = 0xE0,
};

enum : int32_t {
    kMidiCC_ModWheel = 1,
    kMidiCC_Volume = 7,
    kMidiCC_Pan = 10,
    kMidiCC_Sustain = 64,
    kMidiCC_AllSoundOff = 120,
    kMidiCC_AllNotesOff = 123,
};

struct kivMediaEvent {
    FourCC code = kEvent_Empty;
    int32_t sampleOffset = 0;  // in the buffer of the render call that carries it
    int32_t sourceTag = kSource_Midi;
    int32_t channel = 0;  // the part that it is meant for
    int32_t dataA = 0;
    int32_t dataB = 0;
    int32_t dataC = 0;
    float valueA = 0;
    float valueB = 0;
    const uint8_t* data = nullptr;  // null in every event that the system builds
};

// What a host tells of its transport beyond what a kEvent_Transport's floats hold. It travels beside the event list,
// never in an event (VornSyn_HostTransport), and counts for the transport event whose valueB is quarterNotes narrowed
// to a float. Without it the position is valueB, and bars are counted from quarter 0.
struct kivTransportDetail {
    double quarterNotes = 0;        // valueB in full: a float's step at quarter 10,000 is 20 samples
    double barStartQuarters = NAN;  // where the bar that holds the position began; NaN when the host does not say
};

// The events of one render call, in the order in which they apply. The call marks each as kEvent_Empty.
struct kivMediaEventList {
    int32_t count = 0;
    kivMediaEvent* events = nullptr;
};

constexpr kivMediaEvent kivMakeEmptyEvent() { return {}; }
constexpr kivMediaEvent kivMakeNoteKillEvent() { return {.code = kEvent_NoteKill}; }

constexpr kivMediaEvent kivMakeMidiEvent(int status, int data1 = 0, int data2 = 0) {
    return {.code = kEvent_Midi, .dataA = status, .dataB = data1, .dataC = data2};
}

// A note-on or note-off with a velocity of 0..127.
constexpr kivMediaEvent kivMakeNoteEvent(FourCC code, int note, int velocity, int source = kSource_Keyboard) {
    return {.code = code, .sourceTag = source, .dataA = note, .dataB = velocity, .valueA = float(velocity) / 127};
}

constexpr int32_t kivPackTimeSignature(int numerator, int denominator) {
    return (numerator & 0x7FF) << 16 | (denominator & 0x7FF);
}

// Turns raw MIDI notes and "all notes off" into their own events. Other events stay as they are.
constexpr void kivMediaEventConvert(kivMediaEvent& event) {
    if (event.code != kEvent_Midi) return;
    const int kind = event.dataA & 0xF0, data1 = event.dataB, data2 = event.dataC;
    if (kind == kMidi_NoteOn || kind == kMidi_NoteOff) {
        const bool silentNoteOn = kind == kMidi_NoteOn && data2 <= 0;
        event.code = kind == kMidi_NoteOff || silentNoteOn ? kEvent_NoteOff : kEvent_NoteOn;
        event.dataA = data1;
        event.dataB = silentNoteOn ? 100 : data2;
    } else if (kind == kMidi_Controller && (data1 == kMidiCC_AllSoundOff || data1 == kMidiCC_AllNotesOff)) {
        event.code = kEvent_NoteOffAll;
        event.dataB = data2;
    } else {
        return;
    }
    event.valueA = float(event.dataB) / 127;
}
