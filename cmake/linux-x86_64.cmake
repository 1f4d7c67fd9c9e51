# The static Linux program for x86_64 (see linux-static.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MORVANE_TRIPLET x86_64-linux-gnu)
set(MORVANE_DEB_ARCH amd64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
