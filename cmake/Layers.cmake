# SPDX-License-Identifier: GPL-3.0-or-later
# The layers, bottom up: platform (what differs by operating system), core (Qt Core only),
# then cli (the --convert mode) and gui (the window) side by side; the executable joins the
# last two. Each layer includes only itself and the layers below it.

# Gives `target` an include root of its own: a folder of links in the build tree to the
# source folders `parts` (names under src/) and nothing else. An include of any other layer
# ("gui/..." from core or cli, "core/..." from platform) then finds no file and does not
# compile. Users of the library see the same root, which holds what its headers include.
function(tessarine_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(part IN LISTS ARGN)
    if(NOT EXISTS ${root}/${part})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${part} ${root}/${part}
           COPY_ON_ERROR SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Every target that `target` links, directly or through the libraries it links, itself
# included. Names inside generator expressions ($<LINK_ONLY:Qt6::Gui>) count as links.
function(tessarine_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    set(links "")
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND links ${aliased})
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(NOT imported)
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${link}")
      list(APPEND queue ${names})
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Stops the configuration when `target` links, in any way, a target whose name matches
# `pattern`; `rule` says who may.
function(tessarine_refuse_links target pattern rule)
  tessarine_link_closure(${target} closure)
  foreach(linked IN LISTS closure)
    if(linked MATCHES "${pattern}")
      message(FATAL_ERROR "${target} links ${linked}, directly or through a library it "
                          "links; ${rule}.")
    endif()
  endforeach()
endfunction()

# Stops the configuration when `target` links Qt Widgets in any way.
function(tessarine_refuse_widgets target)
  tessarine_refuse_links(${target} "^Qt[0-9]*::Widgets$" "nothing below the window may")
endfunction()
