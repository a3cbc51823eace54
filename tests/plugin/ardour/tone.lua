ardour { ["type"] = "dsp", name = "Tone", description = "Plays a sine of 440 Hz at -20 dBFS into both channels" }

function dsp_ioconfig() return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 2 } } end

local phase = 0

function dsp_run(_, outs, frames)
    local step = 2 * math.pi * 440 / Session:nominal_sample_rate()
    for c = 1, #outs do
        local samples = outs[c]:array()
        for i = 1, frames do samples[i] = 0.1 * math.sin(phase + i * step) end
    end
    phase = (phase + frames * step) % (2 * math.pi)
end
