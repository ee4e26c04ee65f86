# libnumberled.so: the control for other Qt programs. Only the classes
# marked NUMBERLED_EXPORT leave it; its copies of the platform code stay
# inside, so a host linking the platform itself meets no second definition.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Raised when a change breaks programs built against the library before.
set(NUMBERLED_SOVERSION 1)

add_library(numberled SHARED)
add_library(NumberLED::NumberLED ALIAS numberled)
target_link_libraries(numberled PRIVATE numberledcode PUBLIC Qt6::Widgets)
target_link_options(numberled PRIVATE -Wl,--exclude-libs,ALL)
target_include_directories(numberled PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${CMAKE_CURRENT_LIST_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(numberled PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${NUMBERLED_SOVERSION}
    EXPORT_NAME NumberLED)

# The folder layout puts the library under lib/ beside the programs.
set(TARVELINK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/NumberLED)
install(TARGETS numberled EXPORT NumberLEDTargets COMPONENT Library
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/include/tarvelink
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Library)
install(EXPORT NumberLEDTargets NAMESPACE NumberLED:: DESTINATION ${TARVELINK_PACKAGE_DIR}
        COMPONENT Library)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/NumberLEDConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/NumberLEDConfig.cmake INSTALL_DESTINATION ${TARVELINK_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/NumberLEDConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/NumberLEDConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/NumberLEDConfigVersion.cmake
        DESTINATION ${TARVELINK_PACKAGE_DIR} COMPONENT Library)
configure_file(${CMAKE_CURRENT_LIST_DIR}/numberled.pc.in ${CMAKE_CURRENT_BINARY_DIR}/numberled.pc
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/numberled.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Library)
