# The static Linux program for armv7 (see linux-static.cmake).
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(MORVANE_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
