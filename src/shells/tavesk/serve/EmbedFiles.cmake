# Writes OUTPUT, a C++ file defining the byte arrays of the files given in FILES (names relative to
# SOURCE_DIR) and the table FindServeResource looks them up in. Run with cmake -P at build time.
#   -DSOURCE_DIR=... -DOUTPUT=... -DFILES=index.html:text/html,form.js:text/javascript,...
# Every file is UTF-8 text, served with "; charset=utf-8".
string(REPLACE "," ";" FILES "${FILES}")
set(arrays "")
set(table "")
set(n 0)
foreach(entry ${FILES})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 type)
    file(READ "${SOURCE_DIR}/${name}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(APPEND arrays "const char kFile${n}[] = {${bytes} 0};\n")
    set(path "/${name}")
    if(name STREQUAL "index.html")
        set(path "/")
    endif()
    string(APPEND table "    {\"${path}\", \"${type}; charset=utf-8\", {kFile${n}, ${size}}},\n")
    math(EXPR n "${n} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from src/shells/tavesk/serve/web/ by EmbedFiles.cmake; do not edit.
#include \"serve/ServeResources.h\"

#include <iterator>

namespace {
${arrays}
const ServeResource kResources[] = {
${table}};
}  // namespace

const ServeResource* FindServeResource(std::string_view path) {
    for (const ServeResource& resource : kResources) {
        if (resource.path == path) return &resource;
    }
    return nullptr;
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
