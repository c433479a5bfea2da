# Run by `cmake --install` (set by the install rules): makes
# NUVARO_FONT_DIR/<name> a link to the absolute path of each font file of
# NUVARO_FONT_LINKS ("<name>|<source>"), the file of a Debian font package.
# Absolute, so a package unpacked elsewhere (or a local install under any
# prefix) still reaches the system's fonts.
file(MAKE_DIRECTORY "${NUVARO_FONT_DIR}")
foreach(entry IN LISTS NUVARO_FONT_LINKS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 source)
  file(REMOVE "${NUVARO_FONT_DIR}/${name}")
  file(CREATE_LINK "${source}" "${NUVARO_FONT_DIR}/${name}" SYMBOLIC)
endforeach()
