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
