# The package file readers; include from Fuzz/CMakeLists.txt after corvel_add_fuzz_target is defined.
set(P ${CMAKE_SOURCE_DIR}/Engine/Packages)
corvel_add_fuzz_target(BundleReader SOURCES ${P}/BundleReader.cpp)
corvel_add_fuzz_target(PackageManifest SOURCES ${P}/PackageManifest.cpp ${P}/PackageSignature.cpp LIBS OpenSSL::Crypto)
corvel_add_fuzz_target(BuildinFileList SOURCES ${P}/BuildinFileList.cpp ${P}/PackageManifest.cpp ${P}/PackageSignature.cpp
                       LIBS OpenSSL::Crypto)
