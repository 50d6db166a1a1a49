# Writes OUTPUT, a C++ file defining the byte arrays of the files given in FILES (names relative to
# SOURCE_DIR) and the table FindServeResource looks them up in. Run with cmake -P at build time.
#   -DSOURCE_DIR=... -DOUTPUT=... -DFILES=index.html:text/html,form.js:text/javascript,...
#   -DESBUILD=/usr/bin/esbuild  (optional) the minifier of the scripts
# Every file is UTF-8 text, served with "; charset=utf-8". A script is sent minified by esbuild;
# without it, only without its comments and indentation (its comments stand on lines of their
# own, and no line of a string or a regular expression starts with "//").
string(REPLACE "," ";" FILES "${FILES}")
set(arrays "")
set(table "")
set(n 0)
foreach(entry ${FILES})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 type)
    if(name MATCHES "\\.js$" AND ESBUILD)
        execute_process(COMMAND "${ESBUILD}" --minify --charset=utf8 --log-level=warning
                                "${SOURCE_DIR}/${name}" "--outfile=${OUTPUT}.js"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "esbuild could not minify ${name}")
        endif()
        file(READ "${OUTPUT}.js" hex HEX)
        file(REMOVE "${OUTPUT}.js")
    elseif(name MATCHES "\\.js$")
        file(READ "${SOURCE_DIR}/${name}" text)
        string(PREPEND text "\n")
        string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
        string(REGEX REPLACE "\n//[^\n]*" "" text "${text}")
        string(REGEX REPLACE "\n\n+" "\n" text "${text}")
        string(REGEX REPLACE "^\n" "" text "${text}")
        file(WRITE "${OUTPUT}.js" "${text}")
        file(READ "${OUTPUT}.js" hex HEX)
        file(REMOVE "${OUTPUT}.js")
    else()
        file(READ "${SOURCE_DIR}/${name}" hex HEX)
    endif()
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
