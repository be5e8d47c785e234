include_guard(GLOBAL)

# fivefold_source_tarball(VAR TARBALL SHA256 ROOT CHECK_FILE PATTERNS...)
# Checks a source tarball that scripts/setup-deps fetched against its SHA-256 and unpacks the
# given paths of it into the build folder once (a stamp names the hash; a changed tarball
# unpacks again). Sets VAR to the unpacked root. Files in PATCHES (a list variable named
# VAR_PATCHES, applied in order with patch -p1) are applied right after unpacking.
function(fivefold_source_tarball var tarball sha256 root check_file)
  get_filename_component(name "${tarball}" NAME)
  if(NOT EXISTS "${tarball}")
    message(FATAL_ERROR "The source tarball ${name} is missing (${tarball}). "
      "Run scripts/setup-deps, which fetches and verifies it.")
  endif()
  file(SHA256 "${tarball}" actual)
  if(NOT actual STREQUAL sha256)
    message(FATAL_ERROR "${tarball} has SHA-256 ${actual}, not ${sha256}; "
      "delete it and run scripts/setup-deps to fetch it again.")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tarball}")

  set(patches ${${var}_PATCHES})
  set(identity "${sha256}")
  foreach(patch ${patches})
    file(SHA256 "${patch}" patch_sha256)
    string(APPEND identity " ${patch_sha256}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
  endforeach()

  set(unpacked "${CMAKE_CURRENT_BINARY_DIR}/${root}")
  set(stamp "${unpacked}.sha256")
  set(stamped "")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" stamped)
  endif()
  if(NOT stamped STREQUAL identity OR NOT EXISTS "${unpacked}/${check_file}")
    file(REMOVE_RECURSE "${unpacked}")
    list(TRANSFORM ARGN PREPEND "${root}/" OUTPUT_VARIABLE patterns)
    file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${CMAKE_CURRENT_BINARY_DIR}"
      PATTERNS ${patterns})
    if(NOT EXISTS "${unpacked}/${check_file}")
      message(FATAL_ERROR "${tarball} holds no ${root}/${check_file}")
    endif()
    if(patches)
      find_program(FIVEFOLD_PATCH patch REQUIRED)
    endif()
    foreach(patch ${patches})
      execute_process(COMMAND "${FIVEFOLD_PATCH}" -p1 -N -s --no-backup-if-mismatch -i "${patch}"
        WORKING_DIRECTORY "${unpacked}" RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(failed)
        file(REMOVE_RECURSE "${unpacked}")
        message(FATAL_ERROR "${patch} does not apply to ${root}: ${out}")
      endif()
    endforeach()
    file(WRITE "${stamp}" "${identity}")
  endif()
  set(${var} "${unpacked}" PARENT_SCOPE)
endfunction()

# Third-party C and C++: none of the project's warning or instrumentation flags (the sanitizers
# and the fuzzer's coverage stay on the game's code), their own warnings silenced rather than
# edited away, and optimised in every preset.
function(fivefold_third_party_target target)
  set_target_properties(${target} PROPERTIES
    COMPILE_OPTIONS "-w;-O2"
    COMPILE_WARNING_AS_ERROR OFF
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    POSITION_INDEPENDENT_CODE ON)
endfunction()
