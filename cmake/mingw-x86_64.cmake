# Cross-builds the Windows control for 64-bit hosts with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAVESK_MINGW_PREFIX x86_64-w64-mingw32)
set(TAVESK_MINGW_LINK_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
