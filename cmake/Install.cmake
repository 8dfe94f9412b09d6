# `cmake --install` lays out what the build tree has: the programs in bin/, the library in lib/, its
# services in lib/lumavex/ and its resources in share/lumavex/. They find each other from there, under
# any prefix. The examples' sources go to share/doc/lumavex/examples/, ready to build on their own,
# the guides beside them, and the programs' manual pages to share/man/man1/.

include(CMakePackageConfigHelpers)

target_compile_features(lumavex INTERFACE cxx_std_20)
configure_file(cmake/LumavexVersion.h.in include/lumavex/LumavexVersion.h @ONLY)
target_include_directories(lumavex INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
  $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include> $<INSTALL_INTERFACE:include>)
set_target_properties(lumavex PROPERTIES EXPORT_NAME Lumavex)

install(TARGETS lumavex EXPORT Lumavex LIBRARY DESTINATION lib)
install(CODE "include(${PROJECT_SOURCE_DIR}/cmake/PublicHeaders.cmake)
  lumavex_install_public_headers(${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/include)")
install(DIRECTORY resources/ DESTINATION share/lumavex)

get_property(services TARGET services PROPERTY MANUALLY_ADDED_DEPENDENCIES)
foreach(service IN LISTS services)
  set_target_properties(${service} PROPERTIES INSTALL_RPATH $ORIGIN/..)
  install(TARGETS ${service} RUNTIME DESTINATION lib/lumavex)
endforeach()

get_property(programs TARGET examples PROPERTY MANUALLY_ADDED_DEPENDENCIES)
foreach(program IN LISTS programs)
  set_target_properties(${program} PROPERTIES INSTALL_RPATH $ORIGIN/../lib)
  install(TARGETS ${program} RUNTIME DESTINATION bin)
endforeach()
# A manual page for each, made from its --help as it is built.
find_program(HELP2MAN help2man REQUIRED)
foreach(program IN LISTS programs)
  set(page ${PROJECT_BINARY_DIR}/man/man1/${program}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DOUTPUT=${page} -DHELP2MAN=${HELP2MAN}
      -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Making the manual page of ${program}")
  list(APPEND pages ${page})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${pages})
install(FILES ${pages} DESTINATION share/man/man1)
# The folder is read when installing: a glob checked at build time would be looked at again, and said
# so, on every build.
install(DIRECTORY examples/ DESTINATION share/doc/lumavex/examples FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h")
install(FILES cmake/Examples.cmake DESTINATION share/doc/lumavex/examples RENAME CMakeLists.txt)
# The picture that the heads-up guide links to, where its link finds it: beside the guides' folder.
install(FILES docs/lumavex-hud.png DESTINATION share/doc/lumavex)
install(CODE "include(${PROJECT_SOURCE_DIR}/cmake/Guides.cmake)
  lumavex_install_guides(${PROJECT_SOURCE_DIR}/docs/guides ${PROJECT_BINARY_DIR}/guides)")

# For find_package(Lumavex), and for pkg-config.
install(EXPORT Lumavex NAMESPACE Lumavex:: FILE LumavexConfig.cmake DESTINATION lib/cmake/Lumavex)
write_basic_package_version_file(LumavexConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/LumavexConfigVersion.cmake DESTINATION lib/cmake/Lumavex)
configure_file(cmake/lumavex.pc.in lumavex.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/lumavex.pc DESTINATION lib/pkgconfig)
