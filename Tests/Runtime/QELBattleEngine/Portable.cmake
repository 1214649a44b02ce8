# The fixed-point tests once more on the portable wide-integer path (no __int128), the path of
# 32-bit targets and MSVC: the library sources and the tests compiled together with
# QEL_FIX64_PORTABLE, so nothing mixes with the __int128 build of the library in qel.
if(NOT CORVEL_FIX64_PORTABLE AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  file(GLOB_RECURSE FIX64_PORTABLE_LIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Runtime/QELBattleEngine/*.cpp)
  file(GLOB FIX64_PORTABLE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/QELFix64/QEL*Tests.cpp
       ${CMAKE_CURRENT_LIST_DIR}/Physic/*Tests.cpp)
  add_executable(test_Runtime_QELBattleEngine_Portable ${FIX64_PORTABLE_LIB_SOURCES} ${FIX64_PORTABLE_TEST_SOURCES}
                 ${CMAKE_CURRENT_SOURCE_DIR}/Support/TestMain.cpp)
  target_compile_definitions(test_Runtime_QELBattleEngine_Portable PRIVATE QEL_FIX64_PORTABLE)
  target_include_directories(test_Runtime_QELBattleEngine_Portable PRIVATE
    ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Runtime ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(test_Runtime_QELBattleEngine_Portable PRIVATE corvel GTest::gtest)
  set_target_properties(test_Runtime_QELBattleEngine_Portable PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
  add_dependencies(test_Runtime_QELBattleEngine_Portable qel_generated)
  gtest_discover_tests(test_Runtime_QELBattleEngine_Portable DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       TEST_PREFIX "Portable." PROPERTIES LABELS unit TIMEOUT 300)
endif()
