# Where `cmake --install` puts the program, and the helper every component uses.
#
# Layout under the install prefix:
#   lib/generator/      the program, regcomp, every component library, and
#                       registry.location (the path of the installed registry file)
#   bin/generator       symbolic link to lib/generator/generator
#   bin/generator-uninstall   (plain installs only; a package manager removes its own)
#   etc/quorvel/registry.reg  the component registry (/etc/quorvel for prefix /usr)
#   share/applications/generator.desktop, share/icons/hicolor/scalable/apps/generator.svg
#
# Everything that reads or writes the registry sits in one folder so that each of
# them finds registry.location beside itself (component/registry_location.h).
#
# Every installed file and folder gets an explicit mode, whatever the umask of the
# one who installs: folders 0755, data 0644, programs and libraries 0755. Nothing
# installed may be writable by others: the program loads the libraries its
# registry names, as root too (component/file_trust.h refuses them otherwise).
include(GNUInstallDirs)

set(GENERATOR_INSTALL_PKGLIBDIR "lib/generator")

set(GENERATOR_FOLDER_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(GENERATOR_DATA_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(GENERATOR_PROGRAM_PERMISSIONS ${GENERATOR_FOLDER_PERMISSIONS})
# Folders that install() and file(INSTALL) make on the way.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${GENERATOR_FOLDER_PERMISSIONS})

# install_component(target): installs the component library `target` into the
# program's folder; the install step registers it in the installed registry.
function(install_component target)
  install(TARGETS ${target} LIBRARY DESTINATION ${GENERATOR_INSTALL_PKGLIBDIR}
          PERMISSIONS ${GENERATOR_PROGRAM_PERMISSIONS})
  set_property(GLOBAL APPEND PROPERTY GENERATOR_INSTALLED_COMPONENTS ${target})
endfunction()
