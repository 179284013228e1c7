# The Win32 backend: its sources and the system libraries it links.
target_sources(melquiz_vcl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Accessibility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Control.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LiveRegion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Support.cpp)
# The ANSI API of Windows 7 and later; std::min, not <windows.h>'s macro.
target_compile_definitions(melquiz_vcl PRIVATE NOMINMAX _WIN32_WINNT=0x0601)
target_link_libraries(melquiz_vcl PRIVATE comctl32 oleacc ole32)
# Its tests, with the Windows run-time piece's, run under Wine from tests/win32/.
set(MELQUIZ_TOOLKIT_TESTS ${PROJECT_SOURCE_DIR}/tests/win32)
