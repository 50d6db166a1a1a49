# Builds one Windows Installer package, run with cmake -P and WIXL, MSIBUILD, GENERATOR, ARCH (x64
# or x86), VERSION, MODULE (TAVESK.OCX), DICTIONARY (the path of PostCode.idx/.dat without the
# extension), WXS, WORK_DIR and OUTPUT (an absolute path) set, and STRIP optionally. The tests run it again with another VERSION to build
# an older package to upgrade from.
if(ARCH STREQUAL "x64")
    set(platform win64)
else()
    set(platform win32)
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(COMMAND "${GENERATOR}" ${platform} "${WORK_DIR}" COMMAND_ERROR_IS_FATAL ANY)
# wixl finds the files to package relative to its working folder.
file(REMOVE_RECURSE "${WORK_DIR}/files")
file(MAKE_DIRECTORY "${WORK_DIR}/files")
file(COPY_FILE "${MODULE}" "${WORK_DIR}/files/TAVESK.OCX")
if(STRIP)
    # The package ships the module without its debugging information.
    execute_process(COMMAND "${STRIP}" --strip-debug "${WORK_DIR}/files/TAVESK.OCX" COMMAND_ERROR_IS_FATAL ANY)
endif()
file(COPY_FILE "${DICTIONARY}.idx" "${WORK_DIR}/files/PostCode.idx")
file(COPY_FILE "${DICTIONARY}.dat" "${WORK_DIR}/files/PostCode.dat")

# wixl converts the strings to the code page of its locale (WINDOWS_LANGUAGE, else the process's)
# when it writes them; the Japanese names need code page 932. The package's string table is then
# marked as code page 932 so that Windows reads it so whatever the system's code page.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env WINDOWS_LANGUAGE=ja
        "${WIXL}" -a ${ARCH} -I "${WORK_DIR}"
        -D Arch=${ARCH} -D Version=${VERSION} -o "${OUTPUT}.tmp" "${WXS}"
    WORKING_DIRECTORY "${WORK_DIR}/files"
    RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
    file(REMOVE "${OUTPUT}.tmp")
    message(FATAL_ERROR "wixl failed for ${OUTPUT}: ${problem}")
endif()
file(WRITE "${WORK_DIR}/_ForceCodepage.idt" "\r\n\r\n932\t_ForceCodepage\r\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINDOWS_LANGUAGE=ja
    "${MSIBUILD}" "${OUTPUT}.tmp" -i "${WORK_DIR}/_ForceCodepage.idt" COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
