ardour {
	["type"]    = "dsp",
	name        = "Ombrel Test Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "Quorl Audio",
	description = [[A sine that depends only on the transport's position, silent while it stands, so every export of a session feeds the same samples through the plug-in after it]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_init (rate)
	sample_rate = rate
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample ()
	for c = 1, #outs do
		local samples = {}
		for n = 1, n_samples do
			-- A quarter turn apart, so the channels differ.
			samples[n] = rolling and 0.5 * math.sin (2 * math.pi * 220 * (start + n - 1) / sample_rate + (c - 1) * math.pi / 2) or 0
		end
		outs[c]:set_table (samples, n_samples)
	end
end
