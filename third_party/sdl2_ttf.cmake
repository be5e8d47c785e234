# SDL_ttf 2.20.1 (Debian 12's source tarball), built as a static library over the project's
# FreeType and HarfBuzz, with HarfBuzz shaping as Debian builds it.
include(${CMAKE_CURRENT_LIST_DIR}/source-tarball.cmake)
set(FIVEFOLD_SDL_TTF_TARBALL "${CMAKE_CURRENT_SOURCE_DIR}/downloads/libsdl2-ttf_2.20.1+dfsg.orig.tar.xz"
  CACHE FILEPATH "SDL_ttf 2.20.1 source tarball (scripts/setup-deps fetches it)")
fivefold_source_tarball(sdl_ttf "${FIVEFOLD_SDL_TTF_TARBALL}"
  89a5712f569ef3444b3388561eaa3cfa2ddfe2551c3146efac774a88c2e2e8af
  SDL2_ttf-2.20.1 SDL_ttf.c SDL_ttf.c SDL_ttf.h LICENSE.txt)

add_library(fivefold_sdl_ttf STATIC ${sdl_ttf}/SDL_ttf.c)
# Only SDL_ttf.h is public (its folder holds nothing else of use); SYSTEM: it warns nothing in
# the game's code.
set(sdl_ttf_include "${CMAKE_CURRENT_BINARY_DIR}/SDL2_ttf-include")
configure_file(${sdl_ttf}/SDL_ttf.h ${sdl_ttf_include}/SDL_ttf.h COPYONLY)
target_include_directories(fivefold_sdl_ttf SYSTEM BEFORE PUBLIC ${sdl_ttf_include})
target_compile_definitions(fivefold_sdl_ttf PRIVATE TTF_USE_HARFBUZZ=1
  BUILD_SDL SDL_BUILD_MAJOR_VERSION=2 SDL_BUILD_MINOR_VERSION=20 SDL_BUILD_MICRO_VERSION=1)
target_link_libraries(fivefold_sdl_ttf PUBLIC SDL2::SDL2 PRIVATE fivefold_harfbuzz fivefold_freetype m)
fivefold_third_party_target(fivefold_sdl_ttf)

install(FILES ${sdl_ttf}/LICENSE.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/fivefold/licences
  RENAME SDL2_ttf.LICENSE.txt)
