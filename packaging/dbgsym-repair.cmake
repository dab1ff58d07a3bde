# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack after packing: CMake's dbgsym package lists build-tree paths in its md5sums and has no
# documentation folder. Each .ddeb is unpacked, gets the md5sums of its own files and
# /usr/share/doc/mobuly-dbgsym pointing to mobuly's (copyright and changelog, as Debian's dbgsym
# packages do; it depends on that very mobuly), and is packed again.
foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT ddeb MATCHES "\\.ddeb$")
    continue()
  endif()
  set(tree ${ddeb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${ddeb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND sh -c "find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums"
                  WORKING_DIRECTORY ${tree} COMMAND_ERROR_IS_FATAL ANY)
  get_filename_component(name ${ddeb} NAME)
  string(REGEX REPLACE "_.*" "" name "${name}")
  string(REGEX REPLACE "-dbgsym$" "" main "${name}")
  file(MAKE_DIRECTORY ${tree}/usr/share/doc)
  file(CREATE_LINK ${main} ${tree}/usr/share/doc/${name} SYMBOLIC)
  file(REMOVE ${ddeb})
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${tree} ${ddeb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
