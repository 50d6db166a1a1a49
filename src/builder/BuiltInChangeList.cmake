# Writes OUTPUT, a C++ file holding the bytes of INPUT (the municipality change list) as
# kBuiltInChangeList (builder/BuiltInChangeList.h), so that every build of the builder carries the
# list and finds it without any installed file. Run at build time (cmake -P).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.new" "// Made from ${INPUT} by BuiltInChangeList.cmake; not to be edited.\n"
    "#include \"builder/BuiltInChangeList.h\"\n\n"
    "namespace {\nconst char kBytes[${size} + 1] = {\n${bytes}'\\0'};\n}  // namespace\n\n"
    "const std::string_view kBuiltInChangeList(kBytes, ${size});\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
