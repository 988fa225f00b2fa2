# SPDX-License-Identifier: GPL-3.0-or-later
# `make uninstall`: removes what `make install` wrote below DESTDIR and PREFIX, given as
# they were given to the install:
#   cmake -D MANIFEST=build/installed-files.txt -D MADE=build/installed-made.txt
#         -D DESTDIR=<destdir> -D PREFIX=<prefix> -P Uninstall.cmake
# MANIFEST is CMake's install manifest, whose paths lack DESTDIR; MADE is the record of
# cmake/install-recorded.sh: the folders the install made and the desktop caches its
# refresh wrote anew, after a first line "# DESTDIR PREFIX" naming where they are.
#
# Only the manifest's entries below PREFIX are touched (an entry elsewhere is refused),
# each as DESTDIR + entry; a link is removed as a link and never followed, and an entry
# reached through a folder that is now a link is left alone (it may lead anywhere). Of the
# recorded paths, deepest first: a cache goes when nothing but caches is left beside it
# (else `make uninstall` refreshes it, which drops the stale entries), and a folder goes
# when it is empty (rmdir removes nothing else). A folder the install did not make is
# never removed.
if(NOT MANIFEST OR NOT PREFIX)
  message(FATAL_ERROR "MANIFEST and PREFIX are needed")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} does not exist: nothing was installed from this build")
endif()
string(REGEX REPLACE "/+$" "" prefix "${PREFIX}")
string(REGEX REPLACE "/+$" "" destdir "${DESTDIR}")
set(made "")
if(MADE AND EXISTS "${MADE}")
  file(STRINGS "${MADE}" made)
  list(POP_FRONT made header)
  if(NOT header STREQUAL "# ${DESTDIR} ${PREFIX}")
    message(FATAL_ERROR "${MADE} records an install elsewhere (${header}); uninstall with "
                        "the DESTDIR and PREFIX of that install")
  endif()
endif()

# True when no folder on the way from DESTDIR down to `entry` (itself left out) is a link.
function(reached_without_links entry out)
  get_filename_component(folder "${entry}" DIRECTORY)
  set(${out} TRUE PARENT_SCOPE)
  while(folder AND NOT folder STREQUAL "/")
    if(IS_SYMLINK "${destdir}${folder}")
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endfunction()

file(STRINGS "${MANIFEST}" entries)
set(kept 0)
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "${prefix}/" at)
  reached_without_links("${entry}" plain)
  if(NOT at EQUAL 0 OR entry MATCHES "(^|/)\\.\\.(/|$)" OR NOT plain)
    message(WARNING "Left alone, not below ${prefix} or reached through a link: ${entry}")
    math(EXPR kept "${kept} + 1")
  elseif(IS_SYMLINK "${destdir}${entry}"
         OR (EXISTS "${destdir}${entry}" AND NOT IS_DIRECTORY "${destdir}${entry}"))
    message(STATUS "Removing ${destdir}${entry}")
    file(REMOVE "${destdir}${entry}")
  endif()
endforeach()

# True when the folder holds nothing but the desktop caches.
function(only_caches_in folder out)
  file(GLOB children LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  list(FILTER children EXCLUDE REGEX "/(mimeinfo|icon-theme)\\.cache$")
  if(children)
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Removes a recorded folder when it is empty, a recorded cache when nothing but caches is
# left beside it.
function(remove_made entry)
  set(path "${destdir}${entry}")
  reached_without_links("${entry}" plain)
  if(NOT plain OR IS_SYMLINK "${path}" OR entry MATCHES "(^|/)\\.\\.(/|$)")
    message(WARNING "Left alone, reached through a link: ${path}")
  elseif(IS_DIRECTORY "${path}")
    execute_process(COMMAND rmdir -- "${path}" ERROR_QUIET)
  elseif(EXISTS "${path}" AND entry MATCHES "\\.cache$")
    get_filename_component(folder "${path}" DIRECTORY)
    only_caches_in("${folder}" alone)
    if(alone)
      message(STATUS "Removing ${path}")
      file(REMOVE "${path}")
    endif()
  endif()
endfunction()

if(made)
  # Reverse order: what lies in a folder comes before the folder. A cache is looked at
  # before the emptied folders beside it go, so a second pass takes what the first left.
  list(SORT made)
  list(REVERSE made)
  foreach(pass 1 2)
    foreach(entry IN LISTS made)
      remove_made("${entry}")
    endforeach()
  endforeach()
endif()
if(kept GREATER 0)
  message(FATAL_ERROR "${kept} entries of ${MANIFEST} lie outside ${prefix}")
endif()
