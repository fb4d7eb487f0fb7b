# add_test_suite(<name> <dir>): one GoogleTest binary per folder of tests/, run by CTest.
# Engine suites link only the modules they name (engine_core always); game suites link everything.
function(add_test_suite name dir)
  cmake_parse_arguments(T "" "" "MODULES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  if(T_MODULES)
    link_engine_modules(test_${name} ${T_MODULES})
  else()
    link_everything(test_${name})
  endif()
  target_link_libraries(test_${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE KNOCKOUT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KNOCKOUT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;KNOCKOUT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# Components register themselves from static initialisers, so executables keep every object file
# of the two layers.
function(link_everything target)
  set(libs knockout_game)
  foreach(mod ${KNOCKOUT_ENGINE_MODULES})
    list(APPEND libs engine_${mod})
  endforeach()
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${libs} -Wl,--no-whole-archive ${libs})
endfunction()

function(link_engine_modules target)
  set(libs "")
  foreach(mod core ${ARGN})
    if(TARGET engine_${mod})
      list(APPEND libs engine_${mod})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES libs)
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${libs} -Wl,--no-whole-archive ${libs})
endfunction()
