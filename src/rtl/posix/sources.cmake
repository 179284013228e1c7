# The run-time piece on any POSIX system: what POSIX itself offers.
target_sources(melquiz_rtl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/InOutError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Params.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SignalBlock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Text.cpp)
