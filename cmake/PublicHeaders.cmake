# The public headers are those that the headers below reach, and no others: the rest of the tree's
# headers are the library's own, and some of them name third-party types.
#
# <lumavex/lumavex.h> is everything that most applications need. The others are public too, and
# an application includes them where it uses them: the types that the umbrella's functions hand
# out or take but which few applications touch (each would cost every file that includes the
# umbrella), and the finer parts of the platform that an application may build on.
set(LUMAVEX_PUBLIC_ROOTS
  lumavex/lumavex.h
  lumavex/Export/ModernizerTrack.h
  lumavex/StdMovieUI/StdMovieUIChapterPopup.h
  lumavex/StdMovieUI/StdMovieUIController.h
  lumavex/StdMovieUI/StdMovieUICustomMenuButton.h
  lumavex/StdMovieUI/StdMovieUIFastButton.h
  lumavex/StdMovieUI/StdMovieUIPlayPauseButton.h
  lumavex/StdMovieUI/StdMovieUISlider.h
  lumavex/StdMovieUI/StdMovieUITextItem.h
  lumavex/StdMovieUI/StdMovieUIVolumeButton.h
  lumavex/StdMovieUI/StdMovieUIVolumeSliderPopupView.h
  lumavex/Utilities/LVBackgroundQueue.h
  lumavex/backends/legacy/LVHotspot.h
  lumavex/backends/legacy/LVMovieUndoOperation.h
  lumavex/backends/legacy/LVNode.h
  lumavex/backends/legacy/LVStream.h
  lumavex/core/LVResolvedDecompressionOptions.h
  lumavex/hud/remote/LVHUDRemoteIndicatorView.h
  lumavex/movie/LVMovieMediaHelper.h
  lumavex/movie/LVTrackHelper.h
  lumavex/render/LVImageConsumerFanOut.h
  lumavex/platform/authoring/OxilFormatReader.h
  lumavex/platform/authoring/SRAssetReader.h
  lumavex/platform/authoring/SRAssetWriter.h
  lumavex/platform/authoring/SRURLAsset.h
  lumavex/platform/authoring/WPExportSession.h
  lumavex/platform/base/KeyTable.h
  lumavex/platform/base/SharedMemory.h
  lumavex/platform/base/ZKBundle.h
  lumavex/platform/compositor/RZContext.h
  lumavex/platform/compositor/RZGradientLayer.h
  lumavex/platform/compositor/RZTextLayer.h
  lumavex/platform/window/MemoryWindowServer.h
  lumavex/platform/window/Pane.h
  lumavex/view/LVMoviePlaybackControllerSelection.h)

# Sets <out> to the paths, relative to <root>, of the public roots and the headers that they
# include, directly or through one another. Headers that the build generates are in <generated>.
function(lumavex_public_headers root generated out)
  set(pending ${LUMAVEX_PUBLIC_ROOTS})
  set(reached)
  while(pending)
    list(POP_FRONT pending header)
    list(FIND reached ${header} seen) # IN_LIST needs a policy that install scripts don't set
    if(seen GREATER_EQUAL 0 OR EXISTS ${generated}/${header})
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
function(lumavex_install_public_headers root generated)
  lumavex_public_headers(${root} ${generated} headers)
  foreach(header IN LISTS headers)
    get_filename_component(folder ${header} DIRECTORY)
    file(INSTALL ${root}/${header} DESTINATION ${CMAKE_INSTALL_PREFIX}/include/${folder})
  endforeach()
  file(INSTALL ${generated}/lumavex DESTINATION ${CMAKE_INSTALL_PREFIX}/include)
  # file(INSTALL) lists what it installed here, for install_manifest.txt.
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} PARENT_SCOPE)
endfunction()
