# HarfBuzz 6.0.0 (Debian 12's source tarball), the shaper SDL_ttf lays labels out with: its
# kerning and advances place every glyph, so the game keeps it (without it labels move by a
# pixel here and there). Built as one static unit with its FreeType glue only: no GLib, ICU,
# Graphite, Cairo or GObject; Unicode data from its own tables, as the system library does.
include(${CMAKE_CURRENT_LIST_DIR}/source-tarball.cmake)
set(FIVEFOLD_HARFBUZZ_TARBALL "${CMAKE_CURRENT_SOURCE_DIR}/downloads/harfbuzz_6.0.0+dfsg.orig.tar.xz"
  CACHE FILEPATH "HarfBuzz 6.0.0 source tarball (scripts/setup-deps fetches it)")
fivefold_source_tarball(harfbuzz "${FIVEFOLD_HARFBUZZ_TARBALL}"
  89266cb363e49b6aa999eda04ca25b0d234a69ad9304679631371f4697652368
  harfbuzz-6.0.0 src/harfbuzz.cc src COPYING)

add_library(fivefold_harfbuzz STATIC ${harfbuzz}/src/harfbuzz.cc)
target_include_directories(fivefold_harfbuzz SYSTEM BEFORE PUBLIC ${harfbuzz}/src)
# What its own build finds on this system, less the optional libraries.
target_compile_definitions(fivefold_harfbuzz PRIVATE
  HAVE_FREETYPE HAVE_FT_GET_VAR_BLEND_COORDINATES HAVE_FT_SET_VAR_BLEND_COORDINATES
  HAVE_FT_DONE_MM_VAR HAVE_FT_GET_TRANSFORM HAVE_PTHREAD
  HAVE_UNISTD_H HAVE_SYS_MMAN_H HAVE_STDBOOL_H
  HAVE_ATEXIT HAVE_MPROTECT HAVE_SYSCONF HAVE_GETPAGESIZE HAVE_MMAP HAVE_ISATTY
  HAVE_USELOCALE HAVE_NEWLOCALE
  # Parts no label reaches: fonts of other formats (CFF, AAT, colour, bitmaps, MATH, META),
  # vertical text, glyph drawing and the buffer's debugging aids. OpenType layout, the
  # shapers and the Unicode tables are all kept.
  HB_NO_CFF HB_NO_AAT HB_NO_COLOR HB_NO_BITMAP HB_NO_MATH HB_NO_META HB_NO_VERTICAL HB_NO_DRAW
  HB_NO_BUFFER_SERIALIZE HB_NO_BUFFER_VERIFY HB_NO_BUFFER_MESSAGE HB_NO_SUBSET_LAYOUT
  HB_NO_LAYOUT_COLLECT_GLYPHS HB_NO_FACE_COLLECT_UNICODES HB_NO_NAME HB_NO_STYLE)
target_link_libraries(fivefold_harfbuzz PUBLIC fivefold_freetype Threads::Threads)
fivefold_third_party_target(fivefold_harfbuzz)
# Its build's language settings: C++11, no exceptions or run-time type information.
set_target_properties(fivefold_harfbuzz PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF
  COMPILE_OPTIONS "-w;-O2;-fno-exceptions;-fno-rtti;-fno-threadsafe-statics;-fvisibility-inlines-hidden")

install(FILES ${harfbuzz}/COPYING DESTINATION ${CMAKE_INSTALL_DATADIR}/fivefold/licences
  RENAME HarfBuzz.COPYING.txt)
