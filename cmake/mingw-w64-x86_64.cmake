# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, which gives
# std::thread and std::mutex). TABREL_WINDOWS_DEPS names the folder that holds the libraries built
# for Windows (scripts/build-windows makes it); libraries are searched there only, never in the
# build machine's own folders.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 10.0)

set(TABREL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TABREL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TABREL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TABREL_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TABREL_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TABREL_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# The programs need no DLL beside them: the C++ runtime, libgcc and winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Windows 8 APIs (JUCE's WinMM and DirectWrite code asks for them).
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0602 -DWINVER=0x0602")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0602 -DWINVER=0x0602")

# TABREL_WINDOWS_DEPS reaches try_compile projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TABREL_WINDOWS_DEPS)
if(NOT TABREL_WINDOWS_DEPS AND DEFINED ENV{TABREL_WINDOWS_DEPS})
  set(TABREL_WINDOWS_DEPS $ENV{TABREL_WINDOWS_DEPS})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${TABREL_MINGW_TRIPLET})
if(TABREL_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TABREL_WINDOWS_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} ${TABREL_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Boost is built as static libraries with the static runtime.
set(Boost_USE_STATIC_LIBS ON)
set(Boost_USE_STATIC_RUNTIME ON)
# Static archives first: zlib's package has both libz.a and the import library of its DLL.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .lib .dll.a)

# JUCE's modules are sources: the build machine's juce-modules-source package serves every target.
if(NOT JUCE_DIR)
  file(GLOB _tabrel_juce_configs /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake /usr/lib/cmake/JUCE-*/JUCEConfig.cmake)
  if(_tabrel_juce_configs)
    list(GET _tabrel_juce_configs 0 _tabrel_juce_config)
    get_filename_component(JUCE_DIR ${_tabrel_juce_config} DIRECTORY)
    set(JUCE_DIR ${JUCE_DIR} CACHE PATH "JUCE's CMake package")
  endif()
endif()
