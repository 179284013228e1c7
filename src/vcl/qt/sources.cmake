# The Qt 6 Widgets backend: its sources, and Qt. Its X11 part (x11/) speaks to an X window
# manager past Qt, through xcb; without it the backend runs on any of Qt's platforms and places
# windows by Qt's word alone. MELQUIZ_QT_X11: ON, OFF, or AUTO (built where xcb is found).
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
target_sources(melquiz_vcl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Control.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FramePlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Notification.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaylandEnd.cpp)
target_link_libraries(melquiz_vcl PRIVATE Qt6::Widgets)
# The build step that writes the icon's PNGs as pixels for Application.cpp (see the icon in
# desktop.cmake).
add_executable(melquiz_icon_pixels ${CMAKE_CURRENT_LIST_DIR}/IconPixels.cpp)
target_link_libraries(melquiz_icon_pixels PRIVATE Qt6::Gui melquiz_warnings)
target_compile_definitions(melquiz_vcl PRIVATE MELQUIZ_APP_ID="${MELQUIZ_APP_ID}")

set(MELQUIZ_QT_X11 AUTO CACHE STRING "Build the Qt backend's X11 part: ON, OFF or AUTO")
set_property(CACHE MELQUIZ_QT_X11 PROPERTY STRINGS AUTO ON OFF)
if(MELQUIZ_QT_X11 STREQUAL "AUTO")
    find_path(XCB_INCLUDE_DIR xcb/xcb.h)
    find_library(XCB_LIBRARY xcb)
    if(XCB_INCLUDE_DIR AND XCB_LIBRARY)
        set(melquiz_qt_x11 ON)
    else()
        set(melquiz_qt_x11 OFF)
    endif()
elseif(MELQUIZ_QT_X11)
    find_path(XCB_INCLUDE_DIR xcb/xcb.h REQUIRED)
    find_library(XCB_LIBRARY xcb REQUIRED)
    set(melquiz_qt_x11 ON)
else()
    set(melquiz_qt_x11 OFF)
endif()
if(melquiz_qt_x11)
    target_sources(melquiz_vcl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/x11/WindowManager.cpp)
    target_include_directories(melquiz_vcl SYSTEM PRIVATE ${XCB_INCLUDE_DIR})
    target_link_libraries(melquiz_vcl PRIVATE ${XCB_LIBRARY})
else()
    target_sources(melquiz_vcl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/NoWindowManager.cpp)
endif()
message(STATUS "Qt backend's X11 part: ${melquiz_qt_x11}")

include(${CMAKE_CURRENT_LIST_DIR}/desktop.cmake)
# Its tests, with the POSIX run-time piece's, are Qt Test programs in tests/.
set(MELQUIZ_TOOLKIT_TESTS ${PROJECT_SOURCE_DIR}/tests)
