-- Exports two seconds of a MIDI track on which the plug-in plays A4 from 0.5 s on. Run by the script "check".
local folder, format = os.getenv("SESSION"), os.getenv("FORMAT")

AudioEngine:set_backend("None (Dummy)", "", "")
local session = assert(create_session(folder, "check", 48000), "no session")
local track = session:new_midi_track(
    ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false,
    ARDOUR.PluginInfo(), nil, nil, 1, "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front()

local function append(processor, what)
    assert(not processor:isnil(), what .. " did not load")
    assert(track:add_processor_by_index(processor, -1, nil, true) == 0, what .. " does not fit the track")
end
append(ARDOUR.LuaAPI.new_luaproc(session, "One Note"), "The note")
append(ARDOUR.LuaAPI.new_plugin(session, "Quorvelin", ARDOUR.PluginType[format], ""), "The plug-in")

local export = session:simple_export()
export:set_name("note")
export:set_folder(folder)
export:set_range(0, 96000)
assert(export:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no export preset")  -- WAV at the session's rate
assert(export:check_outputs() and export:run_export(), "the export failed")
io.open(folder .. "/exported", "w"):close()
close_session()
