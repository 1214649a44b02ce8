# The sample package, built by qel-pack from Content/Packages/DefaultPackage into the build tree:
#
#   <build>/Content/CDN/Android/                         every file of the package (the server's folder)
#   <build>/Content/StreamingAssets/Packages/DefaultPackage/   the built-in bundles, version, manifest, signature
#   <build>/Content/Resources/                           a copy of Content/Resources with the
#                                                        BuildinFileManifest asset and the settings asset
#                                                        carrying this build's public key
#   <build>/keys/package.key, package.pub                the build's own key pair, made once per build tree
#   <build>/Content/PackageSource/DefaultPackage/        the content qel-pack packs: the package's sources
#                                                        and the sample code modules as
#                                                        HotfixAsset/DLL/<module>.dll.bytes and the
#                                                        clips Audio/*.wav, tones qel-pack writes
set(SAMPLE_PACKAGE DefaultPackage)
set(SAMPLE_SOURCE ${CMAKE_SOURCE_DIR}/Content/Packages/${SAMPLE_PACKAGE})
set(BUILD_CONTENT ${CMAKE_BINARY_DIR}/Content)
set(BUILD_KEY ${CMAKE_BINARY_DIR}/keys/package)
set(SAMPLE_STAGE ${BUILD_CONTENT}/PackageSource/${SAMPLE_PACKAGE})
file(GLOB_RECURSE SAMPLE_FILES CONFIGURE_DEPENDS ${SAMPLE_SOURCE}/*)
file(GLOB_RECURSE RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Content/Resources/*)

# Made only when missing, never on a rebuild of the tool.
add_custom_command(
  OUTPUT ${BUILD_KEY}.key ${BUILD_KEY}.pub
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/keys
  COMMAND ${CMAKE_COMMAND} -E rm -f ${BUILD_KEY}.key ${BUILD_KEY}.pub
  COMMAND qel-pack keygen --out ${BUILD_KEY}
  COMMENT "Generating the build's package signing key"
  VERBATIM)

set(SAMPLE_STAMP ${BUILD_CONTENT}/sample-package.stamp)
# The sample code modules (Samples/) go into the package as text assets.
set(SAMPLE_MODULE_COPIES "")
foreach(module ${CORVEL_SAMPLE_MODULES})
  list(APPEND SAMPLE_MODULE_COPIES COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${module}>
       ${SAMPLE_STAGE}/HotfixAsset/DLL/${module}.dll.bytes)
endforeach()

add_custom_command(
  OUTPUT ${SAMPLE_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${BUILD_CONTENT}/Resources ${BUILD_CONTENT}/CDN/Android
          ${BUILD_CONTENT}/StreamingAssets/Packages/${SAMPLE_PACKAGE} ${SAMPLE_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/Content/Resources ${BUILD_CONTENT}/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SAMPLE_SOURCE} ${SAMPLE_STAGE}
  ${SAMPLE_MODULE_COPIES}
  COMMAND qel-pack tone --out ${SAMPLE_STAGE}/Audio/Click.wav --frequency 1000 --seconds 0.1
  COMMAND qel-pack tone --out ${SAMPLE_STAGE}/Audio/Music.wav --frequency 440 --seconds 2
  COMMAND qel-pack build --content ${SAMPLE_STAGE} --description ${SAMPLE_STAGE}/package.json
          --key ${BUILD_KEY}.key --out ${BUILD_CONTENT}/CDN/Android
          --buildin-out ${BUILD_CONTENT}/StreamingAssets/Packages/${SAMPLE_PACKAGE}
          --buildin-list ${BUILD_CONTENT}/Resources/BuildinFileManifest.asset.json
  COMMAND qel-pack embed-key --settings ${CMAKE_SOURCE_DIR}/Content/Resources/QELGlobalSettings.asset.json
          --public-key ${BUILD_KEY}.pub --out ${BUILD_CONTENT}/Resources/QELGlobalSettings.asset.json
  COMMAND ${CMAKE_COMMAND} -E touch ${SAMPLE_STAMP}
  DEPENDS qel-pack ${CORVEL_SAMPLE_MODULES} ${SAMPLE_FILES} ${RESOURCE_FILES} ${BUILD_KEY}.key ${BUILD_KEY}.pub
  COMMENT "Building the sample package ${SAMPLE_PACKAGE}"
  VERBATIM)
add_custom_target(sample_package ALL DEPENDS ${SAMPLE_STAMP})
