-- Drives Debian's Ardour 7 without its GUI through one task on a session holding the plug-in, and
-- prints what Ardour itself reports, one fact per line, for the test to compare.
--   OMBREL_TASK    presets | set-and-save | reload | export-session
--   OMBREL_FORMAT  VST3 | LV2 | none (export-session: the test tone alone)
--   OMBREL_SESSION the session's folder
--   OMBREL_PRESET  export-session: the preset the plug-in starts from
local function say (...)
  print (table.concat ({ ... }, "\t"))
  io.stdout:flush () -- a hang must not take the lines before it along
end

local task = assert (os.getenv ("OMBREL_TASK"))
local lv2 = os.getenv ("OMBREL_FORMAT") == "LV2"
local folder = assert (os.getenv ("OMBREL_SESSION"))

assert (AudioEngine:set_backend ("None (Dummy)", "", ""))
assert (AudioEngine:start () == 0 or AudioEngine:running ())

local function add_plugin (session, route, index)
  local processor = ARDOUR.LuaAPI.new_plugin (session, lv2 and "urn:quorl-audio:ombrel" or "Quorl Ombrel",
                                              lv2 and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3, "")
  assert (not processor:isnil (), "the plug-in was not found")
  assert (route:add_processor_by_index (processor, index, nil, true) == 0)
  return processor:to_insert ()
end

if task == "export-session" then
  -- A bus playing the test tone into the plug-in, from the start for four seconds at 120 BPM.
  local session = assert (create_session (folder, "ombrel", 48000))
  local bus = session:new_audio_route (2, 2, nil, 1, "Ombrel", ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order):front ()
  -- Straight through: a new bus pans its two channels together.
  bus:panner_shell ():set_bypassed (true)
  local tone = ARDOUR.LuaAPI.new_luaproc (session, "Ombrel Test Tone")
  assert (not tone:isnil (), "the test tone was not found")
  assert (bus:add_processor_by_index (tone, 0, nil, true) == 0)
  if os.getenv ("OMBREL_FORMAT") ~= "none" then
    local plugin = add_plugin (session, bus, 1):plugin (0)
    local preset = plugin:preset_by_label (assert (os.getenv ("OMBREL_PRESET")))
    assert (preset, "no preset " .. os.getenv ("OMBREL_PRESET"))
    assert (plugin:load_preset (preset))
  end
  assert (session:save_state ("", false, false, false, false, false) == 0)

  -- The Lua interface cannot set the session's range, which is what ardour7-export renders.
  local file = folder .. "/ombrel.ardour"
  local xml = assert (io.open (file)):read ("a")
  local range = '<Locations><Location id="9" name="session" start="a0" end="a' .. string.format ("%d", 4 * 282240000)
                .. '" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>'
  local patched, count = xml:gsub ("<Locations/>", range)
  assert (count == 1, "no empty Locations element in the session file")
  local out = assert (io.open (file, "w"))
  out:write (patched)
  out:close ()
  say ("done")
  return
end

local session, insert
if task == "reload" then
  session = assert (load_session (folder, "ombrel"))
  insert = session:route_by_name ("Ombrel"):nth_plugin (0):to_insert ()
else
  session = assert (create_session (folder, "ombrel", 48000))
  local track = session:new_audio_track (2, 2, nil, 1, "Ombrel", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
  insert = add_plugin (session, track, 0)
end
local plugin = insert:plugin (0)

local function each_parameter (action)
  for n = 0, plugin:parameter_count () - 1 do
    local index, refs = plugin:nth_parameter (n, true)
    local ok = refs[2]
    if ok and plugin:parameter_is_input (index) then
      action (n, plugin:parameter_label (index))
    end
  end
end

local function report_values (tag)
  each_parameter (function (n, label)
    say ("value", tag, label, string.format ("%.6f", ARDOUR.LuaAPI.get_plugin_insert_param (insert, n, true)))
  end)
end

if task == "presets" then
  report_values ("added")
  for preset in plugin:get_info ():get_presets (false):iter () do
    say ("listed", preset.label)
  end
  for preset in plugin:get_info ():get_presets (false):iter () do
    say ("loaded", preset.label, tostring (plugin:load_preset (preset)))
    report_values (preset.label)
  end
elseif task == "set-and-save" then
  -- A value of its own for each parameter, away from its default.
  each_parameter (function (n, label)
    ARDOUR.LuaAPI.set_plugin_insert_param (insert, n, ((n * 7) % 11) / 10)
  end)
  -- Ardour hands a value set from outside its process thread to that thread, which applies it at
  -- the start of its next cycle: the values are read once two cycles have ended since.
  local seen, cycles, started = AudioEngine:processed_samples (), 0, os.time ()
  while cycles < 2 do
    assert (os.time () - started < 20, "the engine stopped processing")
    ARDOUR.LuaAPI.usleep (1000)
    local now = AudioEngine:processed_samples ()
    if now ~= seen then
      seen, cycles = now, cycles + 1
    end
  end
  report_values ("set")
  assert (session:save_state ("", false, false, false, false, false) == 0)
elseif task == "reload" then
  report_values ("reloaded")
end
say ("done")
