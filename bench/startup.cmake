# Start-up time of the terminal against peer terminals, seen from outside on a
# private Xvfb (build/startup_bench [RUNS]); not run by CTest. It needs the X
# DAMAGE extension's client library (libxcb-damage0-dev).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(XCB_DAMAGE IMPORTED_TARGET xcb xcb-damage)
endif()
if(XCB_DAMAGE_FOUND)
    add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
    target_link_libraries(startup_bench PRIVATE PkgConfig::XCB_DAMAGE tarvelink_version
                                                tarvelink_warnings)
    target_compile_definitions(startup_bench PRIVATE
        TARVELINK_DEFAULT_INI="${PROJECT_SOURCE_DIR}/resources/tarvelink.ini")
    add_dependencies(startup_bench tarvelink)
else()
    message(STATUS "libxcb-damage0-dev missing: no startup_bench")
endif()
