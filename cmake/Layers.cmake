# The layers of the code as libraries. A folder's headers are included as "folder/Name.h"; each
# folder has a header tree of its own in the build tree, layers/FOLDER, holding one link FOLDER to
# src/FOLDER. A library's include path holds its own tree and those of the libraries it links, and
# no other, so that a header of a layer above it is not found and an include that reaches up
# fails to compile.
set(TAVESK_LAYER_HEADERS ${CMAKE_BINARY_DIR}/layers)

# Makes the headers of src/FOLDER visible to TARGET and to whatever links it.
function(tavesk_layer_headers target folder)
    set(tree ${TAVESK_LAYER_HEADERS}/${folder})
    file(MAKE_DIRECTORY ${tree})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${tree}/${folder} SYMBOLIC RESULT result)
    if(NOT result STREQUAL "0")
        message(FATAL_ERROR "The header tree of ${folder} needs a symbolic link: ${result}")
    endif()
    target_include_directories(${target} PUBLIC ${tree})
    tavesk_layer_header_checks(${target} ${folder})
endfunction()

# Each header of src/FOLDER compiled on its own with TARGET's include path: a header that no
# source of its folder includes still may not reach up, and every header holds what it needs.
function(tavesk_layer_header_checks target folder)
    set(root ${CMAKE_SOURCE_DIR}/src/${folder})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*.h)
    if(WIN32)
        list(FILTER headers EXCLUDE REGEX "^posix/")
    else()
        list(FILTER headers EXCLUDE REGEX "^win32/")
    endif()
    set(checks)
    foreach(header ${headers})
        set(check ${TAVESK_LAYER_HEADERS}/checks/${folder}/${header}.cpp)
        file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${folder}/${header}\"\n" @ONLY)
        list(APPEND checks ${check})
    endforeach()
    if(checks)
        add_library(${target}_headers OBJECT ${checks})
        target_link_libraries(${target}_headers PRIVATE ${target})
    endif()
endfunction()

# One static library, tavesk_FOLDER, of the .cpp files of src/FOLDER and its subfolders (of
# platform/, only the subfolder of the system built for), linking the layers named after it.
function(tavesk_core_layer folder)
    set(root ${CMAKE_SOURCE_DIR}/src/${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp)
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/platform/posix/")
    else()
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/platform/win32/")
    endif()
    add_library(tavesk_${folder} STATIC ${sources})
    tavesk_layer_headers(tavesk_${folder} ${folder})
    foreach(lower ${ARGN})
        target_link_libraries(tavesk_${folder} PUBLIC tavesk_${lower})
    endforeach()
    # The Python module links the core into a shared object.
    set_target_properties(tavesk_${folder} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# The core's libraries from the table TABLE (a folder and the folders it may include, a line
# each, lowest first), and tavesk_core, the top one with everything below it.
function(tavesk_core_layers table)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    file(STRINGS ${table} lines REGEX "^[a-z]")
    set(folders)
    foreach(line ${lines})
        string(REGEX MATCHALL "[a-z]+" words "${line}")
        list(GET words 0 folder)
        foreach(lower ${words})
            if(NOT lower STREQUAL folder AND NOT lower IN_LIST folders)
                message(FATAL_ERROR "${table}: ${folder} names ${lower}, which is not a layer below it")
            endif()
        endforeach()
        tavesk_core_layer(${words})
        list(APPEND folders ${folder})
    endforeach()
    add_library(tavesk_core INTERFACE)
    target_link_libraries(tavesk_core INTERFACE tavesk_${folder})
endfunction()
