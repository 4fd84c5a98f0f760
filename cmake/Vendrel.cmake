# Shared build settings for every Vendrel target.

set(VENDREL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual -Wimplicit-fallthrough)

if(VENDREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# vendrel_subsystem(NAME [DEPS lib...] [EXCLUDE file.cpp...])
# Builds every .cpp of the calling folder (but the excluded ones, such as a
# program's main) into the static library vendrel_NAME. Headers are included
# from the repository root ("base/stream.h"). DEPS name the libraries of
# the layers below (the table in scripts/check-layers): platform, base,
# resources and code link only downwards. The interpreter and the runtime
# still call each other, and the interpreter reaches the drawing device, so
# their DEPS hold a cycle (through the runner) that CMake resolves by
# repeating static libraries on the link line.
function(vendrel_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    add_library(vendrel_${name} INTERFACE)
    target_include_directories(vendrel_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vendrel_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(vendrel_${name} STATIC ${sources})
  target_include_directories(vendrel_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(vendrel_${name} PRIVATE ${VENDREL_WARNINGS})
  target_link_libraries(vendrel_${name} PUBLIC ${ARG_DEPS})
endfunction()

# vendrel_open_on_first_use(TARGET PREFIX)
# For libraries found with pkg_check_modules(PREFIX ...) that TARGET opens
# itself when first needed (platform/library_functions.h) instead of
# linking them: TARGET gets their headers, and for each library the name the
# dynamic loader knows it by, as VENDREL_SONAME_<NAME> ("libavcodec.so.59"
# in VENDREL_SONAME_AVCODEC).
function(vendrel_open_on_first_use target prefix)
  target_include_directories(${target} PRIVATE ${${prefix}_INCLUDE_DIRS})
  target_compile_options(${target} PRIVATE ${${prefix}_CFLAGS_OTHER})
  foreach(library ${${prefix}_LINK_LIBRARIES})
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE headers
                    RESULT_VARIABLE status)
    string(REGEX MATCH "SONAME +([^ \n]+)" found "${headers}")
    if(NOT status EQUAL 0 OR NOT found)
      message(FATAL_ERROR "cannot read the loader's name (SONAME) of ${library}")
    endif()
    set(soname ${CMAKE_MATCH_1})
    string(REGEX REPLACE "^lib([A-Za-z0-9_]+).*" "\\1" name ${soname})
    string(TOUPPER ${name} name)
    target_compile_definitions(${target} PRIVATE VENDREL_SONAME_${name}="${soname}")
  endforeach()
endfunction()
