# The maker's settings as the configuration checks them: a table of values each setting takes
# or refuses, then the whole check run in a cmake of its own, as the configuration runs it,
# which must stop with the message for a bad value and go through with good ones.
#
#   cmake -DMODULE=<ValidateMakerSettings.cmake> -DWORK_DIR=<scratch folder> -P MakerSettingsTest.cmake
cmake_minimum_required(VERSION 3.25)
include("${MODULE}")

if(DEFINED VALUES)
    # The child: the four settings from VALUES, checked as forms/CMakeLists.txt checks them.
    include("${VALUES}")
    tonella_validate_maker_settings()
    return()
endif()

foreach(name_code tab:9 lf:10 cr:13 soh:1 esc:27 us:31 del:127)
    string(REPLACE ":" ";" name_code "${name_code}")
    list(GET name_code 0 name)
    list(GET name_code 1 code)
    string(ASCII ${code} ${name})
endforeach()

set(failures 0)

# <expected> is empty for a value the setting takes, otherwise a part of the message that
# must refuse it; every refusal must begin with the setting's name.
function(expect setting value expected)
    tonella_maker_setting_problem(problem ${setting} "${value}")
    string(FIND "${problem}" "${expected}" at)
    if(expected STREQUAL "" AND NOT problem STREQUAL "")
        set(wrong "refused: ${problem}")
    elseif(NOT expected STREQUAL "" AND problem STREQUAL "")
        set(wrong "taken, but should be refused with \"${expected}\"")
    elseif(NOT expected STREQUAL "" AND (at EQUAL -1 OR NOT problem MATCHES "^${setting} "))
        set(wrong "refused with \"${problem}\", expected \"${setting} ...${expected}\"")
    else()
        return()
    endif()
    message(SEND_ERROR "${setting} [${value}]: ${wrong}")
endfunction()

set(web TONELLA_MAKER_WEB)
set(mail TONELLA_MAKER_EMAIL)
set(credit TONELLA_MAKER_CREDIT)
set(company TONELLA_COMPANY_NAME)
set(not_web "it must be an http:// or https:// address")
set(not_mail "it must be an e-mail address")
set(one_line "it must be a single line of printable text")

# The defaults, and other values each setting takes.
expect(${web} "http://example.org" "")
expect(${web} "https://example.org/" "")
expect(${web} "https://www.example.org:8443/tuner/?lang=ru;v=1#about" "")
expect(${web} "HTTP://Пример.рф" "")
expect(${mail} "tuner@example.org" "")
expect(${mail} "first.last+tuner@mail.example.org" "")
expect(${mail} "o'brien@example.org" "")
expect(${credit} "Автор: Example Author" "")
expect(${credit} "" "")
expect(${credit} "Quotes ' and \" and ; and # stay" "")
expect(${company} "Example Author" "")
expect(${company} "Пример & Co." "")

# Links that are not http(s) addresses, or that xdg-open could take for an option.
expect(${web} "" "${not_web}")
expect(${web} "example.org" "${not_web}")
expect(${web} "ftp://example.org" "${not_web}")
expect(${web} "httpx://example.org" "${not_web}")
expect(${web} "file:///etc/passwd" "${not_web}")
expect(${web} "--help" "${not_web}")
expect(${web} "-http://example.org" "${not_web}")
expect(${web} " http://example.org" "${not_web}")
expect(${web} "http:/example.org" "${not_web}")
expect(${web} "http://" "${not_web}")
expect(${web} "http:///path" "${not_web}")
expect(${web} "http://-example.org" "${not_web}")
expect(${web} "http://.example.org" "${not_web}")
expect(${web} "http://user@example.org" "${not_web}")
expect(${web} "http://example.org:port" "${not_web}")
expect(${web} "http://example.org/a b" "${not_web}")
expect(${web} "http://example.org " "${not_web}")

# Addresses that are not local@domain, or that would change the mailto: link.
expect(${mail} "" "${not_mail}")
expect(${mail} "tuner" "${not_mail}")
expect(${mail} "tuner@" "${not_mail}")
expect(${mail} "@example.org" "${not_mail}")
expect(${mail} "-tuner@example.org" "${not_mail}")
expect(${mail} "--help" "${not_mail}")
expect(${mail} "tuner@-example.org" "${not_mail}")
expect(${mail} "tuner@example.org@x" "${not_mail}")
expect(${mail} "tuner @example.org" "${not_mail}")
expect(${mail} "Tuner <tuner@example.org>" "${not_mail}")
expect(${mail} "tuner@example.org?attach=/etc/passwd" "${not_mail}")
expect(${mail} "tuner@example.org#x" "${not_mail}")

# Control characters, in every setting.
foreach(setting ${web} ${mail} ${credit} ${company})
    foreach(character ${lf} ${tab} ${cr} ${soh} ${esc} ${us} ${del})
        expect(${setting} "Example${character}Author" "holds a control character: ${one_line}")
    endforeach()
endforeach()
# The check comes before the address rules, so a link is refused for what it holds.
expect(${web} "http://example.org/${lf}" "holds a control character")
expect(${mail} "tuner@example.org${tab}" "holds a control character")

# The whole check in its own cmake: exit status and message as the configuration shows them.
# The settings reach the child through a file, so that any character arrives unchanged.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(good_email "tuner@example.org")
set(good_web "http://example.org")
set(good_credit "Автор: Example Author")
set(good_company "Example Author")

# <expected> is empty when the check must pass, otherwise the message it must stop with.
function(run_check case email web credit company expected)
    set(values "${WORK_DIR}/${case}.cmake")
    file(WRITE "${values}" "")
    foreach(pair "TONELLA_MAKER_EMAIL;email" "TONELLA_MAKER_WEB;web"
                 "TONELLA_MAKER_CREDIT;credit" "TONELLA_COMPANY_NAME;company")
        list(GET pair 0 setting)
        list(GET pair 1 argument)
        file(APPEND "${values}" "set(${setting} [==[${${argument}}]==])\n")
    endforeach()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DMODULE=${MODULE}" "-DVALUES=${values}"
                -P "${CMAKE_CURRENT_LIST_FILE}"
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    if(expected STREQUAL "")
        if(NOT result EQUAL 0)
            message(SEND_ERROR "${case}: the check failed (${result}):\n${err}")
        endif()
    else()
        # CMake wraps a long message over indented lines.
        string(REGEX REPLACE "[ \n]+" " " err "${err}")
        string(FIND "${err}" "${expected}" at)
        if(result EQUAL 0)
            message(SEND_ERROR "${case}: the check passed, expected it to stop with \"${expected}\"")
        elseif(at EQUAL -1 OR NOT err MATCHES "CMake Error")
            message(SEND_ERROR "${case}: expected an error \"${expected}\", got (${result}):\n${err}")
        endif()
    endif()
endfunction()

run_check(defaults "${good_email}" "${good_web}" "${good_credit}" "${good_company}" "")
run_check(bad_web "${good_email}" "--help" "${good_credit}" "${good_company}"
          "TONELLA_MAKER_WEB is \"--help\": ${not_web}")
run_check(bad_company "${good_email}" "${good_web}" "${good_credit}" "Example;${del}"
          "TONELLA_COMPANY_NAME holds a control character")

file(REMOVE_RECURSE "${WORK_DIR}")
