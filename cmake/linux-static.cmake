# The static Linux programs, built with Debian's gcc for MORVANE_TRIPLET (set
# by the file that includes this one): the C and C++ runtimes and every
# library linked in, no loader, no shared library. Libraries are looked up
# only in the sysroot of CMAKE_PREFIX_PATH (Debian's static archives for the
# architecture, unpacked, and libcurl built there by scripts/libs), never in
# the build machine's /usr.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${MORVANE_TRIPLET})

if(MORVANE_TRIPLET STREQUAL "x86_64-linux-gnu")
  set(CMAKE_C_COMPILER gcc)
  set(CMAKE_CXX_COMPILER g++)
else()
  set(CMAKE_C_COMPILER ${MORVANE_TRIPLET}-gcc)
  set(CMAKE_CXX_COMPILER ${MORVANE_TRIPLET}-g++)
endif()

set(CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(OPENSSL_USE_STATIC_LIBS TRUE)

# pkg-config reads the sysroot's package files and puts the sysroot before
# their paths.
if(CMAKE_PREFIX_PATH)
  list(GET CMAKE_PREFIX_PATH 0 morvane_sysroot_usr)
  get_filename_component(morvane_sysroot ${morvane_sysroot_usr} DIRECTORY)
  set(ENV{PKG_CONFIG_LIBDIR} "${morvane_sysroot_usr}/lib/${MORVANE_TRIPLET}/pkgconfig:${morvane_sysroot_usr}/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${morvane_sysroot})
  # The sysroot's headers, the architecture's own first (OpenSSL's
  # configuration), before the build machine's.
  set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${morvane_sysroot_usr}/include/${MORVANE_TRIPLET}
                                           ${morvane_sysroot_usr}/include)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${CMAKE_C_STANDARD_INCLUDE_DIRECTORIES})
  # The C library is the sysroot's libc.a (scripts/libs), which makes no
  # system call that Android's app filter forbids; the linker looks there
  # before the compiler's own folders. Without it the program would be
  # linked, and then be stopped in an Android terminal: the build stops here
  # instead.
  set(morvane_libc ${morvane_sysroot_usr}/lib/${MORVANE_TRIPLET}/libc.a)
  if(NOT EXISTS ${morvane_libc})
    message(FATAL_ERROR "${morvane_libc} is missing: build the libraries with scripts/libs linux-${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(morvane_libc_folder " -L${morvane_sysroot_usr}/lib/${MORVANE_TRIPLET}")
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static${morvane_libc_folder}")
