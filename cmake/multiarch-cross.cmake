# What the Debian multiarch toolchains share. Expects txtmerge_triplet (the compiler's prefix);
# CMAKE_LIBRARY_ARCHITECTURE, the libraries' folder, defaults to it.
set(CMAKE_C_COMPILER ${txtmerge_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${txtmerge_triplet}-g++)
if(NOT CMAKE_LIBRARY_ARCHITECTURE)
    set(CMAKE_LIBRARY_ARCHITECTURE ${txtmerge_triplet})
endif()

# Libraries and headers of the target come from the system's own folders, where multiarch puts
# them; programs run during the build are the host's.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Qt's build tools (moc, rcc, uic) run on the host.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
