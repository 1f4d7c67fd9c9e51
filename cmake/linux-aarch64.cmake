# The static Linux program for aarch64 (see linux-static.cmake).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MORVANE_TRIPLET aarch64-linux-gnu)
set(MORVANE_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
