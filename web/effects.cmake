# The sound effects as the browser build ships them: Ogg Vorbis encoded from the committed
# WAVs, which gzip barely shrinks. Quality 6 is transparent for these synthesized clips; the
# fixed stream serial keeps the build reproducible. Each clip is re-encoded only when its WAV
# changes. The desktop keeps the WAVs.
find_program(FIVEFOLD_OGGENC oggenc DOC "Debian's vorbis-tools encoder (scripts/web installs it)")

# fivefold_ogg_effects(OUT_DIR OUTPUTS): a rule for OUT_DIR/<name>.ogg from each data/sounds/<name>.wav.
function(fivefold_ogg_effects out_dir outputs_var)
  if(NOT FIVEFOLD_OGGENC)
    message(FATAL_ERROR "oggenc is missing: scripts/web or scripts/setup-deps sounds installs vorbis-tools")
  endif()
  file(GLOB wavs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/sounds/*.wav)
  set(outputs)
  foreach(wav ${wavs})
    get_filename_component(name ${wav} NAME_WE)
    set(ogg ${out_dir}/${name}.ogg)
    add_custom_command(OUTPUT ${ogg}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${FIVEFOLD_OGGENC} --quiet --serial 1 --quality 6 --output ${ogg} ${wav}
      DEPENDS ${wav}
      COMMENT "Encoding ${name}.ogg"
      VERBATIM)
    list(APPEND outputs ${ogg})
  endforeach()
  set(${outputs_var} ${outputs} PARENT_SCOPE)
endfunction()
