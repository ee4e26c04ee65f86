# Fails naming every C++ file of SOURCE_DIR that CLANG_FORMAT would change
# under the committed .clang-format. Build trees and hidden folders are skipped.
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format not found: install clang-format-14 (make deps does)")
endif()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
list(FILTER files EXCLUDE REGEX "^(build[^/]*|\\.[^/]*)/")
list(SORT files)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result ERROR_VARIABLE report)
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n]+: (error|warning): code should be clang-formatted" lines "${report}")
    set(differing "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: .*$" "" file "${line}")
        list(APPEND differing ${file})
    endforeach()
    list(REMOVE_DUPLICATES differing)
    list(JOIN differing "\n    " d)
    message(FATAL_ERROR "these files differ from .clang-format (run clang-format -i on them):\n    ${d}")
endif()
list(LENGTH files count)
message(STATUS "${count} files formatted as .clang-format says")
