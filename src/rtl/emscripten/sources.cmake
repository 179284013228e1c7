# The run-time piece in a browser, built with Emscripten: POSIX's text rules and error codes
# (Emscripten's errno values are WASI's), its own command line (the page's query string) and its
# own save (the page's persistent store). No signals: nothing can interrupt a save there.
target_sources(melquiz_rtl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../posix/InOutError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../posix/Text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Params.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveFile.cpp)
target_link_options(melquiz_rtl INTERFACE "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/Store.js"
    -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS)
# C++ exceptions, off by default in Emscripten, carry a handler's failure to the error box.
string(APPEND CMAKE_CXX_FLAGS " -fexceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fexceptions")
# The warnings that only GCC knows are not errors for Emscripten's clang.
target_compile_options(melquiz_warnings INTERFACE -Wno-unknown-warning-option)
# Debian's emcc runs its JavaScript optimiser with node, which must find Debian's acorn in
# /usr/share/nodejs: Debian's own node looks there, another node first on PATH may not.
if(IS_DIRECTORY /usr/share/nodejs/acorn)
    set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()
