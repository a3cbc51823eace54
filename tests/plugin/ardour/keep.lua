-- STEP=save: a session in which the plug-in plays the program "Input Echo" on a tone, with two values that the program
-- sets edited: Input Level to 0.3 (-62.8 dB) and the control C4 to 0.7. STEP=open: opens it again, writes the two
-- values as Ardour then has them to the file "values", and exports a second. Run by the script "check".
local folder, format, name = os.getenv("SESSION"), os.getenv("FORMAT"), os.getenv("PLUGIN")
local kLevel, kControl = 16, 9  -- the plug-in's parameters, in the order of both formats

AudioEngine:set_backend("None (Dummy)", "", "")

local function plugin_of(session) return session:route_by_name("Synth"):nth_plugin(1):to_insert() end

if os.getenv("STEP") == "save" then
    local session = assert(create_session(folder, "keep", 48000), "no session")
    local track = session:new_midi_track(
        ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false,
        ARDOUR.PluginInfo(), nil, nil, 1, "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front()
    local function append(processor, what)
        assert(not processor:isnil(), what .. " did not load")
        assert(track:add_processor_by_index(processor, -1, nil, true) == 0, what .. " does not fit the track")
    end
    append(ARDOUR.LuaAPI.new_luaproc(session, "Tone"), "The tone")
    append(ARDOUR.LuaAPI.new_plugin(session, name, ARDOUR.PluginType[format], ""), "The plug-in")
    local plugin = plugin_of(session)
    local program = assert(plugin:plugin(0):preset_by_label("Input Echo"), "no program Input Echo")
    assert(plugin:plugin(0):load_preset(program), "Input Echo did not load")
    ARDOUR.LuaAPI.usleep(200000)
    ARDOUR.LuaAPI.set_plugin_insert_param(plugin, kLevel, 0.3)
    ARDOUR.LuaAPI.set_plugin_insert_param(plugin, kControl, 0.7)
    ARDOUR.LuaAPI.usleep(200000)
    session:save_state("", false, false, false, false, false)
    io.open(folder .. "/saved", "w"):close()
else
    local session = assert(load_session(folder, "keep"), "the session did not open")
    ARDOUR.LuaAPI.usleep(200000)
    local plugin = plugin_of(session)
    local values = io.open(folder .. "/values", "w")
    values:write(string.format("%.4f %.4f\n", ARDOUR.LuaAPI.get_plugin_insert_param(plugin, kLevel, true),
                               ARDOUR.LuaAPI.get_plugin_insert_param(plugin, kControl, true)))
    values:close()
    local export = session:simple_export()
    export:set_name("kept")
    export:set_folder(folder)
    export:set_range(0, 48000)
    assert(export:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no export preset")  -- WAV at the session's rate
    assert(export:check_outputs() and export:run_export(), "the export failed")
    io.open(folder .. "/exported", "w"):close()
end
close_session()
