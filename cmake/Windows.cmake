# SPDX-License-Identifier: GPL-3.0-or-later
# What the Windows build adds to the project: every program in one folder (the build folder
# itself), so that a test finds tabrel-cli.exe beside it, and the Windows API's wide-character
# functions (Unicode) everywhere.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The programs' resources (icon, version information, manifest) are compiled with windres.
enable_language(RC)
add_compile_definitions(UNICODE _UNICODE)

# Boost.Filesystem draws its random names from the Windows cryptography API.
set_property(TARGET Boost::filesystem APPEND PROPERTY INTERFACE_LINK_LIBRARIES bcrypt)

# The desktop app is a windowed program (no console window of its own).
macro(tabrel_windows_finish)
  if(TARGET Tabrel)
    set_target_properties(Tabrel PROPERTIES WIN32_EXECUTABLE TRUE)
    add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/windows ${CMAKE_BINARY_DIR}/packaging/windows)
  endif()
endmacro()
