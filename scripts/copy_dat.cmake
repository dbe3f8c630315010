# Copies the sounds from SRC to DST, and the record file only when DST has none.
file(MAKE_DIRECTORY ${DST})
file(GLOB sounds ${SRC}/*.wav)
foreach(f ${sounds})
  file(COPY ${f} DESTINATION ${DST})
endforeach()
if(EXISTS ${SRC}/my.dat AND NOT EXISTS ${DST}/my.dat)
  file(COPY ${SRC}/my.dat DESTINATION ${DST})
endif()
