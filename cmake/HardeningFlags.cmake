# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on:
# -fstack-protector-strong, -D_FORTIFY_SOURCE=2, -Wformat -Werror=format-security, and the
# linker's -z relro -z now. The build type keeps its own optimisation and debug flags, and
# _FORTIFY_SOURCE, which needs optimisation, is left out of a Debug build. Without
# dpkg-buildflags (not a Debian system) the build goes on unhardened and says so.
find_program(TONELLA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TONELLA_DPKG_BUILDFLAGS)
    message(NOTICE "dpkg-buildflags was not found: the build is not hardened as Debian's are")
    return()
endif()

foreach(kind CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${TONELLA_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Optimisation, debug information and the source path's mapping are the build type's and
    # the developer's business, not hardening.
    list(FILTER flags EXCLUDE REGEX "^-O|^-g|^-ffile-prefix-map=|^-fdebug-prefix-map=")
    set(hardening_${kind} ${flags})
endforeach()

foreach(language C CXX)
    foreach(flag IN LISTS hardening_${language}FLAGS)
        add_compile_options("$<$<COMPILE_LANGUAGE:${language}>:${flag}>")
    endforeach()
endforeach()
set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
foreach(flag IN LISTS hardening_CPPFLAGS)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
        add_compile_options("$<${optimised}:${flag}>")
    else()
        add_compile_options(${flag})
    endif()
endforeach()
add_link_options(${hardening_LDFLAGS})
unset(optimised)
