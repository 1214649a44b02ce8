# The settings-file reader; include from Fuzz/CMakeLists.txt after corvel_add_fuzz_target is defined.
corvel_add_fuzz_target(SettingFile SOURCES
  ${CMAKE_SOURCE_DIR}/Runtime/GameFramework/Setting/DefaultSetting.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/GameFramework/DataStruct/BinaryExtension.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/Config/IO/ByteBuffer.cpp)
