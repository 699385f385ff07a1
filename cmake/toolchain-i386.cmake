# Build for 32-bit x86 (Debian i386) with Debian's cross compiler and the i386 libraries that
# multiarch installs beside the host's; Qt's tools (moc, rcc, uic) are the host's. The programs
# run natively on an amd64 machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(txtmerge_triplet i686-linux-gnu)
set(TXTMERGE_DEBIAN_ARCH i386)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/multiarch-cross.cmake)
