# Cross-builds the Windows control for 32-bit hosts with Debian's mingw-w64. --enable-stdcall-fixup
# lets the .def file name the stdcall exports without their @n decoration.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAVESK_MINGW_PREFIX i686-w64-mingw32)
set(TAVESK_MINGW_LINK_FLAGS "-Wl,--enable-stdcall-fixup")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
