# Each folder is one library of all the .cpp files below it, so adding a
# class never needs an edit here.

function(stelvane_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER found EXCLUDE REGEX "/tools/|/boot/|/Stelvane_Body/main\\.cpp$")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(stelvane_library name dir)
  stelvane_sources(sources ${dir})
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# Framework folders not named in the top CMakeLists (they link `usable`), and
# `Platform`: all of them.
function(stelvane_other_frameworks known usable)
  set(all)
  foreach(f ${known})
    list(APPEND all Platform_${f})
  endforeach()
  set(deps)
  foreach(f ${usable})
    list(APPEND deps Platform_${f})
  endforeach()
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Platform/*)
  set(others)
  foreach(dir ${dirs})
    get_filename_component(f ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND NOT f IN_LIST known)
      stelvane_library(Platform_${f} Platform/${f} ${deps})
      list(APPEND others Platform_${f})
    endif()
  endforeach()
  add_library(Platform INTERFACE)
  target_link_libraries(Platform INTERFACE ${all} ${others})
endfunction()

# The application's own folder, apart from the test programs in bin/: the
# executable, its Resources and the tools it ships. A self-update replaces it whole.
set(STELVANE_APP_DIR ${CMAKE_BINARY_DIR}/app)

# One program for each .cpp in the folder: the stand-ins for macOS tools.
# SimulatedTools builds them all, for the test programs that run them.
function(stelvane_tools dir)
  file(GLOB tools CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  add_custom_target(SimulatedTools)
  foreach(tool ${tools})
    get_filename_component(tool_name ${tool} NAME_WE)
    add_executable(${tool_name} ${tool})
    target_link_libraries(${tool_name} PRIVATE ${ARGN})
    set_target_properties(${tool_name} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${STELVANE_APP_DIR}/simulated-tools)
    add_dependencies(SimulatedTools ${tool_name})
  endforeach()
endfunction()

# The application's entry, started by the simulated Mac's boot (Simulator/boot),
# which owns the process entry: the application itself sees only the platform.
function(stelvane_application)
  # Older build trees kept the resources and tools beside the test programs,
  # where they would shadow the application folder's.
  file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/bin/Resources ${CMAKE_BINARY_DIR}/bin/simulated-tools)
  set(entry ${CMAKE_SOURCE_DIR}/Stelvane_Body/main.cpp)
  if(EXISTS ${entry})
    add_executable(Stelvane_Body ${entry} ${CMAKE_SOURCE_DIR}/Simulator/boot/main.cpp)
    target_link_libraries(Stelvane_Body PRIVATE StelvaneBodyCore Simulator QXRSCSIDriver Platform)
    set_target_properties(Stelvane_Body PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STELVANE_APP_DIR})
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/Stelvane_Body/Resources)
    add_custom_target(StelvaneBodyResources ALL
      COMMAND ${CMAKE_COMMAND} -E copy_directory
        ${CMAKE_SOURCE_DIR}/Stelvane_Body/Resources ${STELVANE_APP_DIR}/Resources)
  endif()
endfunction()

# The loopback servers of the tests and of the simulated host's cloud.
function(stelvane_httplib)
  # Debian ships cpp-httplib as a library built with TLS support; the header must agree.
  find_library(HTTPLIB_LIBRARY cpp-httplib REQUIRED)
  add_library(CppHttplib INTERFACE)
  target_include_directories(CppHttplib INTERFACE ${HTTPLIB_INCLUDE_DIR})
  target_compile_definitions(CppHttplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
  target_link_libraries(CppHttplib INTERFACE ${HTTPLIB_LIBRARY} OpenSSL::SSL)
endfunction()

# tests/fixtures/TestMain.cpp is every test program's main; the rest of
# tests/fixtures is for the programs that need the whole system.
function(stelvane_test_fixtures)
  add_library(TestMain STATIC ${CMAKE_SOURCE_DIR}/tests/fixtures/TestMain.cpp)
  target_include_directories(TestMain PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(TestMain PUBLIC Platform_Foundation GTest::gtest GTest::gmock CppHttplib ZLIB::ZLIB)

  file(GLOB_RECURSE fixtures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/*.cpp)
  list(FILTER fixtures EXCLUDE REGEX "/TestMain\\.cpp$")
  if(NOT fixtures)
    set(fixtures ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(TestFixtures STATIC ${fixtures})
  target_include_directories(TestFixtures PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(TestFixtures PUBLIC GTest::gtest GTest::gmock CppHttplib StelvaneBodyCore Simulator QXRSCSIDriver Platform)
  # The application's test programs start as the program does, its services installed.
  add_library(AppTestMain STATIC ${CMAKE_SOURCE_DIR}/tests/fixtures/TestMain.cpp)
  target_compile_definitions(AppTestMain PRIVATE STELVANE_APPLICATION_SERVICES)
  target_include_directories(AppTestMain PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(AppTestMain PUBLIC Platform_Foundation GTest::gtest GTest::gmock CppHttplib ZLIB::ZLIB StelvaneBodyCore)
endfunction()

# One test program for each folder under tests/ that holds .cpp files. A
# program links the library its folder mirrors and the test fixtures
# (benchmarks link them too, with a main of their own).
function(stelvane_tests)
  include(GoogleTest)
  stelvane_test_fixtures()

  file(GLOB_RECURSE all_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  list(FILTER all_tests EXCLUDE REGEX "/tests/fixtures/")
  set(dirs)
  foreach(t ${all_tests})
    get_filename_component(d ${t} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(dir ${dirs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
    string(REPLACE "/" "_" name "tests_${rel}")
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/*.cpp)
    add_executable(${name} ${tests})
    if(rel MATCHES "^Platform/")
      string(REGEX REPLACE "^Platform/([^/]+).*" "Platform_\\1" lib ${rel})
      target_link_libraries(${name} PRIVATE TestMain ${lib})
    else()
      target_link_libraries(${name} PRIVATE AppTestMain TestFixtures)
      add_dependencies(${name} SimulatedTools)  # the whole system runs the stand-in tools
    endif()
    if(rel MATCHES "^(journeys|Platform/AppKit|Stelvane_Body/.+)$")  # keys and clicks sent to windows
      target_link_libraries(${name} PRIVATE Qt6::Test)
    endif()
    if(TARGET StelvaneBodyResources)
      add_dependencies(${name} StelvaneBodyResources)
    endif()
    # Listed when ctest runs, not after each link: a build never runs its test programs.
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      # One value a property: the discovery script splits lists.
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "STELVANE_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()

function(stelvane_benchmarks)
  if(NOT benchmark_FOUND OR NOT STELVANE_BENCHMARKS)
    return()
  endif()
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/benchmarks/*.cpp)
  foreach(bench ${benches})
    get_filename_component(bench_name ${bench} NAME_WE)
    add_executable(bench_${bench_name} ${bench})
    target_link_libraries(bench_${bench_name} PRIVATE TestFixtures benchmark::benchmark)
  endforeach()
endfunction()

# One libFuzzer program for each .cpp in fuzz/, over the helpers of fuzz/support
# and the test fixtures; each runs on virtual time, as the tests do.
function(stelvane_fuzzers)
  stelvane_test_fixtures()
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/support/*.cpp)
  # Objects, not an archive: libFuzzer only looks its initialiser up weakly.
  add_library(FuzzSupport OBJECT ${support})
  target_link_libraries(FuzzSupport PUBLIC TestFixtures)
  file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  foreach(target ${targets})
    get_filename_component(name ${target} NAME_WE)
    add_executable(fuzz_${name} ${target})
    target_link_libraries(fuzz_${name} PRIVATE FuzzSupport)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
endfunction()
