# Cross build for 64-bit ARM (Debian arm64) with Debian's cross compiler and the arm64 libraries
# that multiarch installs beside the host's; Qt's tools (moc, rcc, uic) are the host's. The tests
# run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(txtmerge_triplet aarch64-linux-gnu)
set(TXTMERGE_DEBIAN_ARCH arm64)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static CACHE STRING "Runs the arm64 tests")
include(${CMAKE_CURRENT_LIST_DIR}/multiarch-cross.cmake)
