# Imported targets for the system libraries, so each library names what it uses.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(folioset_wx_target name components)
  find_program(WX_CONFIG wx-config REQUIRED)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${components}
                  OUTPUT_VARIABLE _cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${components}
                  OUTPUT_VARIABLE _libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(_cflags UNIX_COMMAND "${_cflags}")
  separate_arguments(_libs UNIX_COMMAND "${_libs}")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(_incs "")
  set(_opts "")
  foreach(f IN LISTS _cflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND _incs "${CMAKE_MATCH_1}")
    elseif(f STREQUAL "-DwxUSE_GUI=0")
      # Targets of the desktop program (property FOLIOSET_WX_GUI) see the
      # GUI declarations even through the headless libraries they link.
      list(APPEND _opts "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:FOLIOSET_WX_GUI>>>:-DwxUSE_GUI=0>")
    else()
      list(APPEND _opts "${f}")
    endif()
  endforeach()
  # System include dirs keep wx's own warnings out of our -Wall -Wextra build.
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_incs}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_incs}"
    INTERFACE_COMPILE_OPTIONS "${_opts}"
    INTERFACE_LINK_LIBRARIES "${_libs}")
endfunction()

folioset_wx_target(wx::base "base")
if(FOLIOSET_BUILD_GUI)
  folioset_wx_target(wx::gui "core,base,adv")
  # The settings editor's live preview (WebKit).
  folioset_wx_target(wx::webview "webview,core,base")
endif()

pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET GLOBAL vips-cpp)
# Camera raw files; the thread-safe build, since imports and renders decode
# on several threads at once.
pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET GLOBAL libraw_r)
# Photo metadata: the credit a published photo keeps.
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET GLOBAL exiv2)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET GLOBAL libplist-2.0)
pkg_check_modules(PLISTPP REQUIRED IMPORTED_TARGET GLOBAL libplist++-2.0)
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET GLOBAL expat)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET GLOBAL jsoncpp)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET GLOBAL openssl)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET GLOBAL libsecret-1)

# jQuery and Colorbox for the generated sites' pop-up viewer, with their
# licences, come from Debian's packages: copied at configure time into the
# build folder (and installed beside the other resources), from where the
# generator copies them into each site (site/TwWebLibraries.cpp). The Debian
# package depends on them.
set(FOLIOSET_WEB_LIBRARIES_BUILD_DIR "${CMAKE_BINARY_DIR}/web-libraries")
function(folioset_packaged_file path package name)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} is missing: install the Debian package ${package} "
                        "(scripts/install-deps installs it); generated sites copy it from there.")
  endif()
  configure_file("${path}" "${FOLIOSET_WEB_LIBRARIES_BUILD_DIR}/${name}" COPYONLY)
endfunction()
folioset_packaged_file(/usr/share/javascript/jquery/jquery.min.js libjs-jquery jquery.min.js)
folioset_packaged_file(/usr/share/doc/libjs-jquery/copyright libjs-jquery LICENSE.jquery.txt)
folioset_packaged_file(/usr/share/javascript/jquery-colorbox/jquery.colorbox.js libjs-jquery-colorbox
                       jquery.colorbox.js)
folioset_packaged_file(/usr/share/doc/libjs-jquery-colorbox/copyright libjs-jquery-colorbox LICENSE.colorbox.txt)

if(FOLIOSET_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
