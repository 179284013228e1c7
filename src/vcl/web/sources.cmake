# The browser backend: the window and its controls as elements of a web page (Page.js), built
# with Emscripten. The program's blocking loop and boxes wait through Asyncify.
if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "MELQUIZ_TOOLKIT=web needs Emscripten: emcmake cmake ...")
endif()
target_sources(melquiz_vcl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Control.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LiveRegion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Page.cpp)
# Every program linked with the layer: the page's script, and the loop's and boxes' waits.
# MINIFY_HTML=0: Debian's emcc 3.1.6 crashes in its HTML minifier.
target_link_options(melquiz_vcl INTERFACE
    "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/Page.js" -sASYNCIFY -sMINIFY_HTML=0
    -sALLOW_MEMORY_GROWTH=1)
set_property(TARGET melquiz_vcl APPEND PROPERTY INTERFACE_LINK_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/Page.js)

# The page: Melquiz.html with its script and module beside it, and index.html leading to it.
set_target_properties(Melquiz PROPERTIES SUFFIX .html LINK_DEPENDS
    "${CMAKE_CURRENT_LIST_DIR}/Melquiz.html;${CMAKE_CURRENT_LIST_DIR}/Page.js")
target_link_options(Melquiz PRIVATE "SHELL:--shell-file ${CMAKE_CURRENT_LIST_DIR}/Melquiz.html"
    -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sMALLOC=emmalloc -Os)
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)

# Its drivers read the page through WebBackend.h.
add_library(melquiz_toolkit_view INTERFACE)
target_include_directories(melquiz_toolkit_view INTERFACE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(melquiz_toolkit_view INTERFACE melquiz_vcl)
set(MELQUIZ_TOOLKIT_TESTS ${PROJECT_SOURCE_DIR}/tests/web)
