# Checks the maker's details that the build writes into the About window's definition and the
# version block. A control character breaks the definition, and the program then cannot start;
# the links are handed to xdg-open, so they must be addresses it cannot take for an option.
#
#   tonella_maker_setting_problem(<out-var> <setting> <value>)
#     Sets <out-var> to a message naming <setting> and what is wrong with <value>, or to an
#     empty string when <value> may be used. TONELLA_MAKER_WEB must be an http:// or https://
#     address, TONELLA_MAKER_EMAIL an e-mail address; every setting is refused a control
#     character.
#
#   tonella_validate_maker_settings()
#     Checks TONELLA_MAKER_EMAIL, TONELLA_MAKER_WEB, TONELLA_MAKER_CREDIT and
#     TONELLA_COMPANY_NAME as they stand and stops the configuration at the first bad one.

# Every C0 control character (NUL cannot occur in a CMake string) and DEL, as the inside of a
# regular expression's bracket.
set(_tonella_control_characters "")
foreach(code RANGE 1 31)
    string(ASCII ${code} character)
    string(APPEND _tonella_control_characters "${character}")
endforeach()
string(ASCII 127 character)
string(APPEND _tonella_control_characters "${character}")
unset(character)

function(tonella_maker_setting_problem out setting value)
    set(problem "")
    if(value MATCHES "[${_tonella_control_characters}]")
        set(problem "${setting} holds a control character: it must be a single line of printable text")
    elseif(setting STREQUAL "TONELLA_MAKER_WEB")
        # A scheme, a host that does not begin with "-" or ".", an optional port, then an
        # optional path, query or fragment; no spaces anywhere.
        set(host "[^] /?#:@.[-][^] /?#:@[]*")
        if(NOT value MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://${host}(:[0-9]+)?([/?#][^ ]*)?$")
            string(CONCAT problem "${setting} is \"${value}\": it must be an http:// or "
                   "https:// address, a host after the scheme, with no spaces")
        endif()
    elseif(setting STREQUAL "TONELLA_MAKER_EMAIL")
        # The program opens "mailto:" followed by the address, so "?" or "#" would start a
        # query or fragment of that link.
        set(local "[^ @?#-][^ @?#]*")
        set(domain "[^ @?#.-][^ @?#]*")
        if(NOT value MATCHES "^${local}@${domain}$")
            string(CONCAT problem "${setting} is \"${value}\": it must be an e-mail address, "
                   "local-part@domain, with no spaces, \"?\" or \"#\", not beginning with \"-\"")
        endif()
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

function(tonella_validate_maker_settings)
    foreach(setting TONELLA_MAKER_EMAIL TONELLA_MAKER_WEB TONELLA_MAKER_CREDIT
                    TONELLA_COMPANY_NAME)
        tonella_maker_setting_problem(problem ${setting} "${${setting}}")
        if(NOT problem STREQUAL "")
            message(FATAL_ERROR "${problem}")
        endif()
    endforeach()
endfunction()
