# The static Linux program for armv7 (see linux-static.cmake).
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(MORVANE_TRIPLET arm-linux-gnueabihf)
set(MORVANE_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
# g++ notes at every std::map of a JSON object that GCC 7.1 changed how
# such arguments are passed on ARM; the whole program is built by one
# compiler, so the note concerns nothing here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
