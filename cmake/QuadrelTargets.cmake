# One static library per source folder; every .cpp/.h in the folder belongs to it.
# quadrel_library(NAME folder [SUBDIR d] LINKS ...)
function(quadrel_library name)
  cmake_parse_arguments(Q "" "SUBDIR" "LINKS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(Q_SUBDIR)
    set(dir ${dir}/${Q_SUBDIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c ${dir}/*.h)
  file(GLOB compiled CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(compiled)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    # a folder that holds only headers so far
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} ${scope} ${Q_LINKS})
endfunction()

# One GoogleTest executable per test folder, every *_test.cpp in it.
# quadrel_tests(NAME LINKS ...)
function(quadrel_tests name)
  cmake_parse_arguments(Q "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE quadrel_testsupport GTest::gtest GTest::gmock ${Q_LINKS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
  # The environment is a list, which the discovery call would split apart; so it is set
  # by a file that runs after the discovered tests are defined.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_file} "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"\
QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;QUADREL_SHUTDOWN_COMMAND=true;\
QUADREL_MEDIA_DIR=${QUADREL_MEDIA_DIR};QUADREL_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()
