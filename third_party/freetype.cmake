# FreeType 2.12.1 (Debian 12's source tarball with the Debian patches that touch the library,
# in freetype-patches/), built as a static library with what the game's labels need: TrueType
# outlines through the bytecode interpreter and the grey-level rasteriser. No compressed or
# bitmap font formats, no PostScript fonts, no auto-hinter, no PNG, zlib, bzip2 or Brotli: the
# game draws one hinted TrueType font. The options otherwise are Debian's (its subpixel
# rendering patch included), so glyphs rasterise exactly as with the system library.
include(${CMAKE_CURRENT_LIST_DIR}/source-tarball.cmake)
set(FIVEFOLD_FREETYPE_TARBALL "${CMAKE_CURRENT_SOURCE_DIR}/downloads/freetype_2.12.1+dfsg.orig.tar.xz"
  CACHE FILEPATH "FreeType 2.12.1 source tarball (scripts/setup-deps fetches it)")
set(freetype_PATCHES
  ${CMAKE_CURRENT_SOURCE_DIR}/freetype-patches/enable-subpixel-rendering.patch
  ${CMAKE_CURRENT_SOURCE_DIR}/freetype-patches/fix-wild-free-svg.patch
  ${CMAKE_CURRENT_SOURCE_DIR}/freetype-patches/CVE-2023-2004.patch
  ${CMAKE_CURRENT_SOURCE_DIR}/freetype-patches/disable_COLRv1.patch
  ${CMAKE_CURRENT_SOURCE_DIR}/freetype-patches/get_colr_glyph_paint.patch
  ${CMAKE_CURRENT_SOURCE_DIR}/freetype-patches/Minimal-stop-gap-fix-for-CVE-2025-27363.patch)
fivefold_source_tarball(freetype "${FIVEFOLD_FREETYPE_TARBALL}"
  7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1
  freetype-2.12.1 src/base/ftobjs.c include src LICENSE.TXT docs/FTL.TXT)

# The configuration headers, laid over the tarball's: its options without zlib (WOFF fonts)
# and LZW (.Z fonts), and the modules below only.
set(freetype_config "${CMAKE_CURRENT_BINARY_DIR}/freetype-config")
file(READ "${freetype}/include/freetype/config/ftoption.h" options)
foreach(option FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_USE_LZW)
  string(FIND "${options}" "#define ${option}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "FreeType's ftoption.h has no line \"#define ${option}\"")
  endif()
  string(REPLACE "#define ${option}\n" "/* #define ${option} */\n" options "${options}")
endforeach()
file(CONFIGURE OUTPUT "${freetype_config}/freetype/config/ftoption.h" CONTENT "${options}" @ONLY)
file(CONFIGURE OUTPUT "${freetype_config}/freetype/config/ftmodule.h" CONTENT
"FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
")

add_library(fivefold_freetype STATIC
  ${freetype}/src/base/ftbase.c
  ${freetype}/src/base/ftinit.c
  ${freetype}/src/base/ftsystem.c
  ${freetype}/src/base/ftdebug.c
  ${freetype}/src/base/ftbitmap.c
  ${freetype}/src/base/ftglyph.c
  ${freetype}/src/base/ftmm.c
  ${freetype}/src/base/ftstroke.c
  ${freetype}/src/base/ftsynth.c
  ${freetype}/src/truetype/truetype.c
  ${freetype}/src/sfnt/sfnt.c
  ${freetype}/src/smooth/smooth.c)
target_include_directories(fivefold_freetype SYSTEM BEFORE PUBLIC ${freetype_config} ${freetype}/include)
target_compile_definitions(fivefold_freetype PRIVATE FT2_BUILD_LIBRARY)
fivefold_third_party_target(fivefold_freetype)

install(FILES ${freetype}/LICENSE.TXT DESTINATION ${CMAKE_INSTALL_DATADIR}/fivefold/licences
  RENAME FreeType.LICENSE.txt)
install(FILES ${freetype}/docs/FTL.TXT DESTINATION ${CMAKE_INSTALL_DATADIR}/fivefold/licences
  RENAME FreeType.FTL.txt)
