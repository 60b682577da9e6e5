# The program's desktop id made from the maker's web address, for a table of addresses.
#
#   cmake -DMODULE=<AppId.cmake> -P AppIdTest.cmake
cmake_minimum_required(VERSION 3.25)
include("${MODULE}")

set(failures 0)
foreach(case
        "http://example.org|org.example.Tonella"
        "https://www.Example.COM:8080/tuner/?x=1#top|com.example.Tonella"
        "HTTP://my-site.example.org|org.example.my_site.Tonella"
        "http://1and1.de/|de._1and1.Tonella"
        "https://tuner.example.org#about|org.example.tuner.Tonella")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 web)
    list(GET case 1 expected)
    tonella_app_id(id "${web}")
    if(NOT id STREQUAL expected)
        message(SEND_ERROR "${web}: ${id}, expected ${expected}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} addresses gave the wrong id")
endif()
