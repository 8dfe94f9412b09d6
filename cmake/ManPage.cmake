# cmake -DPROGRAM=<program> -DOUTPUT=<page> -DHELP2MAN=<help2man> -P ManPage.cmake
# Makes a program's manual page from its own --help, so that the two never disagree. help2man
# knows the sections by capitalised headings and the further forms of a usage by "or:", so ours
# are given to it that way; the first sentence below the usage names the page.
get_filename_component(name ${PROGRAM} NAME)
get_filename_component(folder ${OUTPUT} DIRECTORY)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} --help failed: ${status}")
endif()
string(REGEX REPLACE "^usage:" "Usage:" help "${help}")
# A usage of several forms goes on in lines that are indented as far as the first form.
string(REGEX REPLACE "\n       ${name} " "\n  or:  ${name} " help "${help}")
# help2man makes a section of its own of a line "*Name*".
string(REPLACE "\nexit status:\n" "\n*Exit status*\n" help "${help}")
# Each example a paragraph of its own, which help2man would otherwise run together.
string(FIND "${help}" "\nexample" examples)
if(examples GREATER -1)
  string(SUBSTRING "${help}" ${examples} -1 tail)
  string(SUBSTRING "${help}" 0 ${examples} help)
  string(REGEX REPLACE "^\nexamples?:\n" "\nExamples:\n" tail "${tail}")
  string(REGEX REPLACE "\n  ([^\n]+)" "\n\n  \\1" tail "${tail}")
  string(APPEND help "${tail}")
endif()
# The page's name: the first sentence of the paragraph below the usage.
if(NOT help MATCHES "\n([^ \n][^\n]*(\n[^ \n][^\n]*)*)")
  message(FATAL_ERROR "${name} --help says what it does nowhere below its usage")
endif()
string(REPLACE "\n" " " summary "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\\. .*" "" summary "${summary}")
string(REGEX REPLACE "\\.$" "" summary "${summary}")
string(SUBSTRING "${summary}" 0 1 first)
string(TOLOWER "${first}" first)
string(SUBSTRING "${summary}" 1 -1 rest)

# help2man asks the program itself; this stand-in answers --help as above and passes the rest on.
set(standIn ${folder}/help/${name})
file(WRITE ${folder}/help/${name}.txt "${help}")
file(WRITE ${standIn} "#!/bin/sh\nif [ \"$1\" = --help ]; then cat '${folder}/help/${name}.txt'; else exec '${PROGRAM}' \"$@\"; fi\n")
file(CHMOD ${standIn} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${HELP2MAN} --no-info --section=1 "--name=${first}${rest}" --output=${OUTPUT} ${standIn}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${name}: ${status}")
endif()
