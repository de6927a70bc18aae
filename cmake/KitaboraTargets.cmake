# Target wrappers: every library, executable and test of the project is made
# through these, so warnings, definitions and precompiled headers stay alike.

# kitabora_add_library(name DIRS dir... LINK lib... [PCH header...])
# Sources are every .cpp/.h below the listed folders; a new file needs no edit here.
function(kitabora_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINK;PCH" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  if(KITABORA_SHARED_LIBS)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  kitabora_apply_conventions(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# kitabora_add_executable(name SOURCES file... LINK lib...)
function(kitabora_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kitabora_apply_conventions(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
endfunction()

# kitabora_add_test(source LINK lib... [PCH pch-target])
# One executable per tst_*.cpp, named after the file, run on the offscreen
# platform with data, configuration and runtime folders inside the build tree,
# so no test reads or writes the user's own files.
function(kitabora_add_test source)
  cmake_parse_arguments(ARG "" "PCH" "LINK" ${ARGN})
  get_filename_component(name ${source} NAME_WE)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${source})
  get_filename_component(area ${rel} DIRECTORY)
  string(REPLACE "/" "_" area "${area}")
  set(target ${area}_${name})
  add_executable(${target} ${source})
  kitabora_apply_conventions(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} Qt6::Test)
  if(ARG_PCH)
    target_precompile_headers(${target} REUSE_FROM ${ARG_PCH})
  endif()
  add_test(NAME ${area}/${name} COMMAND ${target})
  set_tests_properties(${area}/${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/runtime;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache"
    TIMEOUT 300)
endfunction()

# One precompiled header per group of tests, shared by every test of the
# group (REUSE_FROM), so the Qt headers are parsed once, not once per test.
# kitabora_add_test_pch(name LINK lib... HEADERS header...)
function(kitabora_add_test_pch name)
  cmake_parse_arguments(ARG "" "" "LINK;HEADERS" ${ARGN})
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Holds the shared precompiled header of a test group.\n")
  endif()
  add_library(${name} OBJECT ${stub})
  kitabora_apply_conventions(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LINK} Qt6::Test)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# kitabora_add_bench(source LINK lib...)
# One Google Benchmark program per bench_*.cpp, named after the file.
function(kitabora_add_bench source)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  kitabora_apply_conventions(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark)
endfunction()
