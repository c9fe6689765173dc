# Each source folder is a library target of its own, and it sees only the
# folders it depends on. Includes are written "folder/File.h" from src/, so
# giving a target src/ itself would give it every folder. Each target gets an
# include root of its own under the build tree instead, holding links to its
# own folder and to the folders below it that it names, with theirs: an include
# of any other folder is "No such file" when that target is compiled.

set(LIRANDEL_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# The folders a target's include root holds: its own and, for each folder it
# depends on, that folder's list. "engine" stands for the engine's C interface,
# "engine-internals" for the whole engine folder (its own tests look inside).
define_property(TARGET PROPERTY LIRANDEL_FOLDERS
  BRIEF_DOCS "Source folders the target may include from"
  FULL_DOCS "Its own folder and every folder below it that it depends on.")

# Makes (or, when the folders changed, remakes) the include root of target.
function(lirandel_include_root target)
  set(root ${LIRANDEL_INCLUDE_ROOTS}/${target})
  set(stamp ${LIRANDEL_INCLUDE_ROOTS}/${target}.folders)
  if(EXISTS ${stamp})
    file(READ ${stamp} made)
    if(made STREQUAL "${ARGN}" AND IS_DIRECTORY ${root})
      return()
    endif()
  endif()
  # The root holds only links: removing it never reaches into src/.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    if(folder STREQUAL "engine")
      # The engine is reached through its C interface alone.
      file(MAKE_DIRECTORY ${root}/engine)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/engine/vbmp3.h ${root}/engine/vbmp3.h SYMBOLIC)
    elseif(folder STREQUAL "engine-internals")
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/engine ${root}/engine SYMBOLIC)
    else()
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  file(WRITE ${stamp} "${ARGN}")
endfunction()

# lirandel_library(name [HEADERS_ONLY] [DEPENDS folder...] [SOURCES file...]
#                  [LINK target...] [PRIVATE_LINK target...])
#   The library of src/<name> from its .cpp files (and SOURCES), named after
#   the folder. DEPENDS names the folders below it that it uses, each already
#   defined, so that folders can never depend on each other in a circle;
#   "engine" gives engine/vbmp3.h and nothing else of the engine. LINK and
#   PRIVATE_LINK name outside libraries (Qt, pkg-config targets).
#   Every header of the folder is compiled on its own against the same root
#   as well (target <name>_headers): a header only other folders include is
#   held to the folder's rule too, and stands on its own.
function(lirandel_library name)
  cmake_parse_arguments(L "HEADERS_ONLY" "" "DEPENDS;SOURCES;LINK;PRIVATE_LINK" ${ARGN})
  set(folders ${name})
  set(libraries)
  foreach(dep ${L_DEPENDS})
    if(dep STREQUAL "engine")
      list(APPEND folders engine)
    elseif(NOT TARGET ${dep})
      message(FATAL_ERROR "${name} depends on ${dep}, which is not defined before it: "
                          "a folder depends only on folders below it.")
    else()
      get_target_property(theirs ${dep} LIRANDEL_FOLDERS)
      if(NOT theirs)
        message(FATAL_ERROR "${name} depends on ${dep}, which is not one of the source folders.")
      endif()
      list(APPEND folders ${theirs})
      list(APPEND libraries ${dep})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  lirandel_include_root(${name} ${folders})
  set(root ${LIRANDEL_INCLUDE_ROOTS}/${name})

  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(L_HEADERS_ONLY)
    add_library(${name} INTERFACE ${headers})
    set(usage INTERFACE)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} STATIC ${sources} ${headers} ${L_SOURCES})
    set(usage PUBLIC)
  endif()
  set_target_properties(${name} PROPERTIES LIRANDEL_FOLDERS "${folders}")
  # Public: what links this library (the folders above, the tests) may include
  # what its headers include.
  target_include_directories(${name} ${usage} ${root})
  target_link_libraries(${name} ${usage} ${libraries} ${L_LINK})
  if(L_PRIVATE_LINK)
    target_link_libraries(${name} PRIVATE ${L_PRIVATE_LINK})
  endif()

  set(checks)
  foreach(header ${headers})
    get_filename_component(file ${header} NAME)
    set(check ${CMAKE_CURRENT_BINARY_DIR}/header-checks/${file}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${name}/${file}\"\n")
    list(APPEND checks ${check})
  endforeach()
  if(checks)
    add_library(${name}_headers OBJECT ${checks})
    set_target_properties(${name}_headers PROPERTIES AUTOMOC OFF AUTORCC OFF)
    target_link_libraries(${name}_headers PRIVATE ${name})
  endif()
endfunction()
