# What the Windows build adds to the project: every program in one folder (the build folder
# itself), so that a test finds tabrel-cli.exe beside it, and the Windows API's wide-character
# functions (Unicode) everywhere.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_compile_definitions(UNICODE _UNICODE)

# Boost.Filesystem draws its random names from the Windows cryptography API.
set_property(TARGET Boost::filesystem APPEND PROPERTY INTERFACE_LINK_LIBRARIES bcrypt)
