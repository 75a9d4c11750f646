-- Builds the session ardour_mixer_shot.sh opens in Ardour's GUI: one stereo
-- track with the plug-in, monitoring its input, so whatever the dummy backend
-- generates on its capture ports runs through the plug-in while the transport
-- is stopped.
-- Left hears capture 1 and 2, right only capture 2: with independent noise on
-- each port that makes a partly correlated pair (about 0.7), so the cloud
-- leans to the middle and the mono-compatibility bar has a length to show.
-- Prints "@@<TAB>done" when the session is saved.

local function env(name)
	local v = os.getenv(name)
	if v == nil or v == "" then error("missing environment variable " .. name) end
	return v
end

local function fail(msg)
	print("@@\tfail\t" .. msg)
	error(msg)
end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if backend:isnil() then fail("the dummy backend is not available") end
if not create_session(env("ZW_SESSION_DIR"), env("ZW_SESSION_NAME"), 48000) then
	fail("cannot create a session in " .. env("ZW_SESSION_DIR"))
end

local tracks = Session:new_audio_track(2, 2, nil, 1, "Width", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true)
if tracks:size() ~= 1 then fail("cannot add a stereo track") end
local track = tracks:front()

local proc = ARDOUR.LuaAPI.new_plugin(Session, "urn:zovra:width", ARDOUR.PluginType.LV2, "")
if proc:isnil() then fail("Ardour cannot instantiate the LV2 plug-in") end
if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("cannot insert the plug-in") end

-- The monitoring choice is applied in the process callback: wait for it, or
-- the saved session still monitors the (empty) disk.
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
ARDOUR.LuaAPI.wait_for_process_callback(8, 5000)
if track:monitoring_control():get_value() ~= ARDOUR.MonitorChoice.MonitorInput then
	fail("the track does not monitor its input")
end

local left, right = track:input():audio(0), track:input():audio(1)
left:connect("system:capture_2")
if not (left:connected_to("system:capture_1") and left:connected_to("system:capture_2")
		and right:connected_to("system:capture_2") and not right:connected_to("system:capture_1")) then
	fail("the track's inputs are not wired as planned")
end

if Session:save_state("", false, false, false, false, false) ~= 0 then fail("cannot save the session") end
print("@@\tdone")
close_session()
