# The run-time piece on Windows.
target_sources(melquiz_rtl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/InOutError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Params.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Text.cpp)
target_compile_definitions(melquiz_rtl PRIVATE NOMINMAX) # std::min, not <windows.h>'s macro
