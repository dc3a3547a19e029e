# Engine modules are OBJECT libraries so that registration objects (classes, scene
# builders reached only through class iteration) are never dropped by the linker.
# Each module records its dependencies; executables link the whole closure directly,
# since object files only travel one link step.

define_property(GLOBAL PROPERTY MORVEK_MODULES BRIEF_DOCS "engine modules" FULL_DOCS "engine modules in order")

# morvek_engine_module(Name [DEPS mod...] [LIBS target...])
set(MORVEK_SKIP_MODULES "" CACHE STRING "Engine modules to leave out of a local build (work in progress)")

function(morvek_engine_module NAME)
  cmake_parse_arguments(M "" "" "DEPS;LIBS" ${ARGN})
  if(NAME IN_LIST MORVEK_SKIP_MODULES)
    return()
  endif()
  file(GLOB_RECURSE SRC CONFIGURE_DEPENDS ${MORVEK_ROOT}/Source/Engine/${NAME}/*.cpp)
  if(NOT SRC)
    return()
  endif()
  set(T Engine${NAME})
  add_library(${T} OBJECT ${SRC})
  target_include_directories(${T} PUBLIC ${MORVEK_ROOT}/Source/Engine)
  set(CLOSURE ${T})
  foreach(D ${M_DEPS})
    if(TARGET Engine${D})
      target_link_libraries(${T} PUBLIC Engine${D})
      get_property(DC GLOBAL PROPERTY MORVEK_CLOSURE_${D})
      list(APPEND CLOSURE ${DC})
    endif()
  endforeach()
  if(M_LIBS)
    target_link_libraries(${T} PUBLIC ${M_LIBS})
  endif()
  list(REMOVE_DUPLICATES CLOSURE)
  set_property(GLOBAL PROPERTY MORVEK_CLOSURE_${NAME} ${CLOSURE})
  set_property(GLOBAL APPEND PROPERTY MORVEK_MODULES ${T})
endfunction()

# The object libraries a module needs, itself included, for linking an executable.
function(morvek_module_closure OUT)
  set(R "")
  foreach(N ${ARGN})
    get_property(C GLOBAL PROPERTY MORVEK_CLOSURE_${N})
    list(APPEND R ${C})
  endforeach()
  list(REMOVE_DUPLICATES R)
  set(${OUT} ${R} PARENT_SCOPE)
endfunction()

# morvek_test_dir(TestName Dir LINK target...): one GoogleTest executable per folder.
function(morvek_test_dir NAME DIR)
  cmake_parse_arguments(M "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE SRC CONFIGURE_DEPENDS ${DIR}/*.cpp)
  if(NOT SRC)
    return()
  endif()
  # Where objects exist, the tests' own main frees them all at the end, so a leak check sees only
  # real leaks.
  if(EngineObject IN_LIST M_LINK)
    add_executable(${NAME} ${SRC} ${MORVEK_ROOT}/Tests/TestMain.cpp)
    target_link_libraries(${NAME} PRIVATE ${M_LINK} GTest::gtest GTest::gmock)
  else()
    add_executable(${NAME} ${SRC})
    target_link_libraries(${NAME} PRIVATE ${M_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${NAME} PRIVATE MORVEK_SOURCE_DIR="${MORVEK_ROOT}")
  gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "MORVEK_PROJECT_DIR=${MORVEK_ROOT}")
endfunction()
