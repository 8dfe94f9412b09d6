# Run by `cmake --install`: the guides go beside the installed examples, so their links to the
# examples, which point into the source tree, are made to point there.
function(lumavex_install_guides guides staged)
  file(GLOB pages ${guides}/*.md)
  foreach(page IN LISTS pages)
    get_filename_component(name ${page} NAME)
    file(READ ${page} text)
    string(REPLACE "](../../examples/" "](../examples/" text "${text}")
    file(WRITE ${staged}/${name} "${text}")
    file(INSTALL ${staged}/${name} DESTINATION ${CMAKE_INSTALL_PREFIX}/share/doc/lumavex/guides)
  endforeach()
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} PARENT_SCOPE)
endfunction()
