# SPDX-License-Identifier: GPL-3.0-or-later
# Removes what `cmake --install` wrote, as listed in its install_manifest.txt:
#   cmake -D MANIFEST=build/install_manifest.txt -D ROOT=<DESTDIR><PREFIX> -P Uninstall.cmake
# Only entries below ROOT are touched (a manifest of an install elsewhere is refused entry
# by entry), a link is removed as a link and never followed, and folders are left alone
# except the program's own ones below ROOT, removed once they are empty.
if(NOT MANIFEST OR NOT ROOT)
  message(FATAL_ERROR "MANIFEST and ROOT are needed")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} does not exist: nothing was installed from this build")
endif()
string(REGEX REPLACE "/+$" "" root "${ROOT}")
file(STRINGS "${MANIFEST}" entries)
set(kept 0)
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "${root}/" at)
  if(NOT at EQUAL 0 OR entry MATCHES "(^|/)\\.\\.(/|$)")
    message(WARNING "Left alone, not below ${root}: ${entry}")
    math(EXPR kept "${kept} + 1")
  elseif(IS_SYMLINK "${entry}" OR (EXISTS "${entry}" AND NOT IS_DIRECTORY "${entry}"))
    message(STATUS "Removing ${entry}")
    file(REMOVE "${entry}")
  endif()
endforeach()
# The program's own folders, deepest first, when nothing else is left in them (rmdir
# removes only an empty folder).
foreach(folder share/tessarine-studio/Samples share/tessarine-studio share/doc/tessarine-studio)
  set(path "${root}/${folder}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    execute_process(COMMAND rmdir -- "${path}" ERROR_QUIET)
  endif()
endforeach()
if(kept GREATER 0)
  message(FATAL_ERROR "${kept} entries of ${MANIFEST} lie outside ${root}")
endif()
