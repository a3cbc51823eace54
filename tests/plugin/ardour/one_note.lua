ardour { ["type"] = "dsp", name = "One Note", description = "Presses A4 half a second into the session" }

function dsp_ioconfig() return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end

function dsp_run(_, _, frames)
    local wait = 24000 - Session:transport_sample()
    if Session:transport_rolling() and wait >= 0 and wait < frames then
        midiout[1] = { time = wait + 1, data = { 0x90, 69, 100 } }
    end
end
