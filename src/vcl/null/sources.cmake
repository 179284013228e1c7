# The null backend: no toolkit and no window, only what each object was told, for a driver to read.
target_sources(melquiz_vcl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Control.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenReader.cpp)
# Its drivers read the backend's state through NullBackend.h.
add_library(melquiz_toolkit_view INTERFACE)
target_include_directories(melquiz_toolkit_view INTERFACE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(melquiz_toolkit_view INTERFACE melquiz_vcl)
# Its tests: the shared quiz cases and the layer suite, with doctest, in tests/null/.
set(MELQUIZ_TOOLKIT_TESTS ${PROJECT_SOURCE_DIR}/tests/null)
