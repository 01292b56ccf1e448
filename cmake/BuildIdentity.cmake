# The build's identity for replay files: a replay plays back exactly only on a build that makes
# the same frames of the same input, so its header names the build that wrote it.
#
# shark_build_identity(TARGET KIND) writes generated/BuildIdentity.h in the build tree before
# TARGET compiles, at every build (it is rewritten only when it changes, so nothing recompiles
# for nothing): the source revision, a digest of uncommitted changes to
# tracked files, KIND (native or web) and the build type.
function(shark_build_identity target kind)
  set(header "${CMAKE_BINARY_DIR}/generated/generated/BuildIdentity.h")
  add_custom_target(${target}_build_identity
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${header}
            -DKIND=${kind} -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
            -P ${CMAKE_SOURCE_DIR}/cmake/BuildIdentityScript.cmake
    BYPRODUCTS ${header}
    COMMENT "Build identity"
    VERBATIM)
  add_dependencies(${target} ${target}_build_identity)
  target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/generated")
endfunction()
