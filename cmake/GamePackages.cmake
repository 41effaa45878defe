# A game's assets as a package: every file below an assets folder packed by
# pkgtool into one ".pkg" that the game loads through its file system.
#
# game_package(<target> ASSETS <folder> OUTPUT <folder/NAME.pkg>)
#   The package is rebuilt whenever a file below the folder is added,
#   removed or changed, and is part of the default build.
function(game_package target)
  cmake_parse_arguments(GP "" "ASSETS;OUTPUT" "" ${ARGN})
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${GP_ASSETS}/*)
  add_custom_command(OUTPUT ${GP_OUTPUT}
                     COMMAND pkgtool pack ${GP_ASSETS} ${GP_OUTPUT}
                     DEPENDS pkgtool ${assets}
                     COMMENT "Packing ${GP_ASSETS}"
                     VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${GP_OUTPUT})
endfunction()
