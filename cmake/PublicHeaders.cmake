# The public headers are those that <lumavex/lumavex.h> reaches, and no others: the rest of the tree's
# headers are the library's own, and some of them name third-party types.

# Sets <out> to the paths, relative to <root>, of the headers that <lumavex/lumavex.h> includes,
# directly or through one another.
function(lumavex_public_headers root out)
  set(pending lumavex/lumavex.h)
  set(reached)
  while(pending)
    list(POP_FRONT pending header)
    list(FIND reached ${header} seen) # IN_LIST needs a policy that install scripts don't set
    if(seen GREATER_EQUAL 0)
      continue()
    endif()
    list(APPEND reached ${header})
    file(STRINGS ${root}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<lumavex/[^>]+>")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*<(lumavex/[^>]+)>.*" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  list(SORT reached)
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# Run by `cmake --install`, so that the list is made from the headers as they are then.
function(lumavex_install_public_headers root)
  lumavex_public_headers(${root} headers)
  foreach(header IN LISTS headers)
    get_filename_component(folder ${header} DIRECTORY)
    file(INSTALL ${root}/${header} DESTINATION ${CMAKE_INSTALL_PREFIX}/include/${folder})
  endforeach()
  # file(INSTALL) lists what it installed here, for install_manifest.txt.
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} PARENT_SCOPE)
endfunction()
