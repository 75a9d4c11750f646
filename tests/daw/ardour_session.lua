-- Drives Ardour's headless Lua session tool for ardour_session_test.sh.
-- ZW_STAGE=create: new session, stereo track, plug-in, preset then Width,
--   record a take (its audio is replaced afterwards), save.
-- ZW_STAGE=reopen: load the saved session, read the settings back, export;
--   then automate Width and export again.
-- Everything the checker needs goes to stdout as tab-separated "@@" records.

local function env(name)
	local v = os.getenv(name)
	if v == nil or v == "" then error("missing environment variable " .. name) end
	return v
end

local stage      = env("ZW_STAGE")
local format     = env("ZW_FORMAT")
local dir        = env("ZW_SESSION_DIR")
local name       = env("ZW_SESSION_NAME")
local track_name = "Width Test"
local preset     = "Bass: Mono Low End"

local function emit(...)
	print(table.concat({ "@@", ... }, "\t"))
	io.stdout:flush()
end

local function fail(msg)
	emit("fail", msg)
	error(msg)
end

-- The plug-in's own ranges ("label<TAB>min<TAB>max<TAB>default"), taken from
-- the CLI, so VST3's normalised values can be shown in plain units.
local ranges = {}
for line in io.lines(env("ZW_RANGES")) do
	local label, lo, hi, def = line:match("^([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)$")
	if label then ranges[label] = { lo = tonumber(lo), hi = tonumber(hi), def = tonumber(def) } end
end

local function wait_until(what, cond, seconds)
	local t0 = ARDOUR.LuaAPI.monotonic_time()
	while not cond() do
		if ARDOUR.LuaAPI.monotonic_time() - t0 > seconds * 1e6 then fail("timed out waiting for " .. what) end
		ARDOUR.LuaAPI.usleep(5000)
	end
end

-- VST3 hands Ardour 0..1 values; JUCE ranges map plain x to
-- ((x - lo) / (hi - lo)) ^ k, and k follows from where the default lands.
local function mapping(ac, r)
	if r == nil or (ac:lower() == r.lo and ac:upper() == r.hi) or ac:toggled() then return nil end
	local x, n = (r.def - r.lo) / (r.hi - r.lo), ac:normal()
	local k = 1
	if x > 0 and x < 1 and n > 0 and n < 1 then k = math.log(n) / math.log(x) end
	return {
		to_plain = function(v) return r.lo + (r.hi - r.lo) * (v ^ (1 / k)) end,
		to_control = function(p) return ((p - r.lo) / (r.hi - r.lo)) ^ k end,
	}
end

-- label -> control, and label -> "parameter" for an ordinary plug-in
-- parameter, or "property" for the kind Ardour does not read back.
local function controls(proc)
	local out, kinds = {}, {}
	local a = proc:to_automatable()
	for p in a:all_automatable_params():iter() do
		local ac = a:automation_control(p, false)
		if not ac:isnil() and ranges[ac:desc().label] then
			out[ac:desc().label] = ac
			kinds[ac:desc().label] = p:type() == ARDOUR.AutomationType.PluginAutomation and "parameter" or "property"
		end
	end
	return out, kinds
end

local function plain(ac, label)
	local m = mapping(ac, ranges[label])
	local v = ac:get_value()
	return m and m.to_plain(v) or v, v
end

local function report(phase, proc)
	local all, kinds = controls(proc)
	for label, ac in pairs(all) do
		local p, raw = plain(ac, label)
		emit("param", phase, label, string.format("%.6f", p), string.format("%.9f", raw), kinds[label])
	end
end

local function find_plugin(route)
	for i = 0, 64 do
		local p = route:nth_plugin(i)
		if p:isnil() then break end
		local pl = p:to_insert():plugin(0)
		if pl:name() == "ZOVRA Width" then return p, pl end
	end
	fail("plug-in not found on track '" .. route:name() .. "'")
end

local function report_mixer(track)
	local master = Session:master_out()
	emit("mixer", "track-gain", tostring(track:gain_control():get_value()))
	emit("mixer", "track-trim", tostring(track:trim_control():get_value()))
	emit("mixer", "master-gain", tostring(master:gain_control():get_value()))
	for _, r in ipairs({ { "track", track }, { "master", master } }) do
		local az = r[2]:pan_azimuth_control()
		emit("mixer", r[1] .. "-pan", az:isnil() and "none" or tostring(az:get_value()))
		local wd = r[2]:pan_width_control()
		emit("mixer", r[1] .. "-pan-width", wd:isnil() and "none" or tostring(wd:get_value()))
	end
end

local function the_region(track)
	local found = {}
	for r in track:playlist():region_list():iter() do found[#found + 1] = r end
	if #found ~= 1 then fail("expected one region, found " .. #found) end
	return found[1]
end

-- Plug-ins apply preset and parameter changes in the process callback, and
-- the host's controls follow after that.
local function settle()
	ARDOUR.LuaAPI.wait_for_process_callback(8, 5000)
end

local function set_width(proc, percent)
	local width = controls(proc)["Width"]
	if width == nil then fail("Ardour shows no 'Width' control") end
	local m = mapping(width, ranges["Width"])
	width:set_value(m and m.to_control(percent) or percent, PBD.GroupControlDisposition.NoGroup)
	settle()
end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if backend:isnil() then fail("the dummy backend is not available") end

if stage == "create" then
	if not create_session(dir, name, 48000) then fail("cannot create session in " .. dir) end
	if Session:nominal_sample_rate() ~= 48000 then fail("session rate is " .. Session:nominal_sample_rate()) end

	local tracks = Session:new_audio_track(2, 2, nil, 1, track_name,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	if tracks:size() ~= 1 then fail("cannot add a stereo track") end
	local track = tracks:front()

	local proc
	if format == "vst3" then
		proc = ARDOUR.LuaAPI.new_plugin(Session, "ZOVRA Width", ARDOUR.PluginType.VST3, "")
	else
		proc = ARDOUR.LuaAPI.new_plugin(Session, "urn:zovra:width", ARDOUR.PluginType.LV2, "")
	end
	if proc:isnil() then fail("Ardour cannot instantiate the " .. format .. " plug-in") end
	if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("cannot insert the plug-in") end
	local _, plugin = find_plugin(track)
	emit("latency", tostring(proc:to_insert():signal_latency()))
	settle()
	report("fresh", proc)

	-- The preset sets every parameter, Width included, so the wanted Width
	-- goes after it; the one set before it must not survive.
	set_width(proc, 60)
	report("early", proc)
	local pr = plugin:preset_by_label(preset)
	if pr == nil or not pr.valid then fail("Ardour does not list the preset '" .. preset .. "'") end
	emit("preset", pr.label, pr.uri)
	if not plugin:load_preset(pr) then fail("Ardour failed to load the preset '" .. preset .. "'") end
	settle()
	report("preset", proc)

	set_width(proc, 150)
	report("set", proc)

	track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
	Session:maybe_enable_record(false)
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	local seconds = tonumber(env("ZW_SECONDS"))
	wait_until("the transport to roll", function() return Session:transport_rolling() end, 10)
	wait_until("the take to reach " .. seconds .. " s",
		function() return Session:transport_sample() >= seconds * 48000 end, seconds + 20)
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait_until("the transport to stop", function() return Session:transport_stopped() end, 10)
	track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
	wait_until("the take's region", function() return track:playlist():region_list():size() > 0 end, 10)

	-- Default region fades would shape the first and last samples, and
	-- Ardour declicks the start of every roll (export included) over a few
	-- thousand samples, so the take starts after half a second of silence.
	local region = the_region(track)
	local ar = region:to_audioregion()
	ar:set_fade_in_active(false)
	ar:set_fade_out_active(false)
	region:set_position(Temporal.timepos_t(24000))
	for s in region:master_sources():iter() do
		emit("take", s:to_filesource():path())
	end

	if Session:save_state("", false, false, false, false, false) ~= 0 then fail("cannot save the session") end
	emit("done", stage)
	close_session()

elseif stage == "reopen" then
	if not load_session(dir, name) then fail("cannot load the saved session") end
	local route = Session:route_by_name(track_name)
	if route:isnil() then fail("the track is gone after reopening") end
	local track = route:to_track()
	local proc, plugin = find_plugin(track)
	local insert = proc:to_insert()
	emit("active", tostring(proc:active()), tostring(insert:enabled()))
	local lp = plugin:last_preset()
	emit("last-preset", lp.valid and lp.label or "")
	settle()
	report("reopen", proc)
	report_mixer(track)

	local region = the_region(track)
	local ar = region:to_audioregion()
	local pos, len = region:position():samples(), region:length():samples()
	emit("region", tostring(pos), tostring(region:start():samples()), tostring(len),
		tostring(ar:fade_in_active()), tostring(ar:fade_out_active()), tostring(ar:scale_amplitude()))

	-- A fresh exporter each time: a second run on the same one writes an
	-- empty file.
	local function export_as(file)
		local export = Session:simple_export()
		if not export:set_preset(env("ZW_EXPORT_PRESET")) then fail("Ardour does not know the float WAV export preset") end
		export:set_folder(env("ZW_EXPORT_DIR"))
		export:set_name(file)
		export:set_range(0, pos + len)
		if not export:run_export() then fail("the export '" .. file .. "' failed") end
	end
	export_as("ardour")

	-- Then Ardour plays Width as automation: 150 %, a 5 ms ramp to 50 % in
	-- the middle of the take. Ardour may keep the list in musical time and
	-- round the points, so the checker gets them as stored.
	local width = controls(proc)["Width"]
	local m = mapping(width, ranges["Width"])
	local ramp_at = pos + math.floor(len / 2)
	local al = width:alist()
	for _, pt in ipairs({ { 0, 150 }, { ramp_at, 150 }, { ramp_at + 240, 50 } }) do
		al:add(Temporal.timepos_t(pt[1]), m and m.to_control(pt[2]) or pt[2], false, false)
	end
	width:set_automation_state(ARDOUR.AutoState.Play)
	emit("automation", tostring(width:automation_state() == ARDOUR.AutoState.Play), tostring(Session:get_block_size()))
	for ev in al:events():iter() do
		local v = ev.value
		emit("automation-point", tostring(ev.when:samples()), string.format("%.6f", m and m.to_plain(v) or v))
	end
	export_as("automated")
	emit("done", stage)
	close_session()
else
	fail("unknown stage " .. stage)
end
