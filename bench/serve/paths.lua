-- wrk script: requests the paths of the file named by WRK_PATHS in turn, each thread from its own
-- starting point.
local paths = {}
for line in io.lines(os.getenv("WRK_PATHS")) do
    paths[#paths + 1] = line
end
local i = 0

function init(args)
    math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
    i = math.random(#paths)
end

function request()
    i = i % #paths + 1
    return wrk.format("GET", paths[i])
end

-- The latency percentiles the plot draws, in microseconds, after wrk's own report.
function done(summary, latency, requests)
    for _, p in ipairs({50, 90, 99, 99.9}) do
        io.write(string.format("percentile %g %d\n", p, latency:percentile(p)))
    end
end
