# Makes the default dictionary PREFIX.idx / PREFIX.dat, run at build time (cmake -P) with MKDIC,
# DATA_DIR, SHARED_DATA and PREFIX set. The source is the first that exists of: the user's own
# download of Japan Post's file in DATA_DIR, the shared national file, the hand-written sample.
# PREFIX.source.txt records which one the dictionary was built from, and the municipality change
# list (DATA_DIR/municipality-changes.csv) when there is one.
# Japan Post's second file, the large-office and PO-box codes, is added from the same place when it
# lies there (DATA_DIR/jigyosyo.zip or JIGYOSYO.CSV beside the user's ken_all, the shared one beside
# the shared ken_all); the sample has none. PREFIX.source.txt records which files were used.
set(candidates
    "${DATA_DIR}/ken_all.zip"
    "${DATA_DIR}/KEN_ALL.CSV"
    "${DATA_DIR}/utf_ken_all.zip"
    "${DATA_DIR}/utf_ken_all.csv"
    "${SHARED_DATA}/ken_all.zip"
    "${DATA_DIR}/sample/KEN_ALL.CSV")
set(source "")
foreach(candidate IN LISTS candidates)
    if(EXISTS "${candidate}")
        set(source "${candidate}")
        break()
    endif()
endforeach()
if(source STREQUAL "")
    message(FATAL_ERROR "No postal-code file for the default dictionary; not even ${DATA_DIR}/sample/KEN_ALL.CSV")
endif()
get_filename_component(source_dir "${source}" DIRECTORY)
set(offices "")
if(NOT source STREQUAL "${DATA_DIR}/sample/KEN_ALL.CSV")
    foreach(candidate "${source_dir}/jigyosyo.zip" "${source_dir}/JIGYOSYO.CSV")
        if(EXISTS "${candidate}")
            set(offices "${candidate}")
            break()
        endif()
    endforeach()
endif()
if(source STREQUAL "${DATA_DIR}/sample/KEN_ALL.CSV")
    set(kind "the hand-written sample (a few dozen records, not the national file)")
else()
    set(kind "Japan Post's national file")
endif()

# The municipality change list, when the project ships one: the index then keeps former names.
set(changes "${DATA_DIR}/municipality-changes.csv")
set(changes_args "")
if(EXISTS "${changes}")
    set(changes_args --changes "${changes}")
else()
    set(changes "")
endif()

set(stamp "${PREFIX}.source.txt")
set(stale FALSE)
if(NOT EXISTS "${PREFIX}.idx" OR NOT EXISTS "${PREFIX}.dat" OR NOT EXISTS "${stamp}")
    set(stale TRUE)
else()
    file(STRINGS "${stamp}" recorded LIMIT_COUNT 2)
    file(STRINGS "${stamp}" recorded_offices REGEX "^offices: ")
    if(NOT recorded STREQUAL "source: ${source};changes: ${changes}"
       OR NOT "${recorded_offices}" STREQUAL "offices: ${offices}"
       OR "${source}" IS_NEWER_THAN "${PREFIX}.idx"
       OR (changes AND "${changes}" IS_NEWER_THAN "${PREFIX}.idx")
       OR (NOT offices STREQUAL "" AND "${offices}" IS_NEWER_THAN "${PREFIX}.idx")
       OR "${MKDIC}" IS_NEWER_THAN "${PREFIX}.idx")
        set(stale TRUE)
    endif()
endif()

if(NOT stale)
    message(STATUS "Default dictionary ${PREFIX}.idx is up to date: from ${source}, ${kind}; offices: ${offices}")
    return()
endif()
execute_process(COMMAND "${MKDIC}" "${source}" ${offices} ${changes_args} -o "${PREFIX}"
    RESULT_VARIABLE status OUTPUT_VARIABLE summary ERROR_VARIABLE problem
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
    file(REMOVE "${stamp}")
    message(FATAL_ERROR "Default dictionary: ${problem}")
endif()
if(offices STREQUAL "")
    set(offices_text "no office file (large-office and PO-box codes)")
else()
    set(offices_text "${offices}")
endif()
file(WRITE "${stamp}" "source: ${source}\nchanges: ${changes}\nkind: ${kind}\noffices: ${offices}\n${summary}\n")
message(STATUS "Default dictionary ${PREFIX}.idx built from ${source}, ${kind}, with ${offices_text}\n   ${summary}")
