# The program's id on the desktop (desktop entry, icon and AppStream metadata file names, and
# what the program tells the desktop it is): the maker's web host in reverse order, then the
# program's name, as in "org.example.Tonella" for http://www.example.org/tuner.
#
#   tonella_app_id(<out-var> <web-address>)
function(tonella_app_id out web)
    string(REGEX REPLACE "^[A-Za-z]+://" "" host "${web}")
    string(REGEX REPLACE "[:/?#].*$" "" host "${host}")
    string(TOLOWER "${host}" host)
    string(REGEX REPLACE "^www\\." "" host "${host}")
    string(REPLACE "-" "_" host "${host}")
    string(REPLACE "." ";" labels "${host}")
    list(REVERSE labels)
    set(id "")
    foreach(label ${labels})
        # An id's parts may not begin with a digit.
        if(label MATCHES "^[0-9]")
            set(label "_${label}")
        endif()
        string(APPEND id "${label}.")
    endforeach()
    set(${out} "${id}Tonella" PARENT_SCOPE)
endfunction()
