# cmake -DPREFIX=... -DMANIFEST=build/install_manifest.txt -P uninstall.cmake
# Removes what the last `cmake --install` from that build put under PREFIX,
# except the record (dat/my.dat and 投稿.txt, which the game writes beside
# itself): a record outlives the program, as it outlives reinstalls.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (install from this build first)")
endif()
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
file(STRINGS "${MANIFEST}" installed)
foreach(f ${installed})
  string(FIND "${f}" "${prefix}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "The last install from this build went elsewhere (${f}); "
                        "install into ${prefix} again, then uninstall")
  endif()
endforeach()

# The list names files without DESTDIR, as they are once the staged tree is
# in place.
set(game_dir "${prefix}/lib/hollowmere")
foreach(f ${installed})
  set(staged "$ENV{DESTDIR}${f}")
  if(f STREQUAL "${game_dir}/dat/my.dat" OR f STREQUAL "${game_dir}/投稿.txt")
    message(STATUS "Keeping the record: ${staged}")
  elseif(EXISTS "${staged}" OR IS_SYMLINK "${staged}")
    message(STATUS "Removing: ${staged}")
    file(REMOVE "${staged}")
  endif()
endforeach()

# The game's own folders go when empty (rmdir leaves any other); shared ones
# (bin, share/...) stay.
foreach(dir "$ENV{DESTDIR}${game_dir}/cg" "$ENV{DESTDIR}${game_dir}/dat" "$ENV{DESTDIR}${game_dir}")
  execute_process(COMMAND rmdir "${dir}" OUTPUT_QUIET ERROR_QUIET)
endforeach()
