# What Linux adds to the POSIX run-time piece: the calls beyond POSIX (rtl/posix/Sys.h).
target_sources(melquiz_rtl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Sys.cpp)
