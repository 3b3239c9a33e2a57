# A build for arm64 by Debian's cross compiler, with the arm64 libraries that multiarch puts
# beside the machine's own (bash tools/install-dependencies.sh --cross-arm64); its programs
# run under qemu-user.
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The arm64 C library of multiarch, with its own loader: qemu's -L /usr/aarch64-linux-gnu
# would pair the cross package's loader with it, and a forked child then hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# Only arm64's pkg-config files, and ours for libcdio, whose arm64 -dev package cannot be
# installed beside the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig:${CMAKE_CURRENT_LIST_DIR}/arm64-pkgconfig")
