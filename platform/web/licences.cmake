# Writes the page's licence page: what the site holds, each with its licence text as it
# came with its source.
#   cmake -DOUTPUT=licences.html -DPARTS=parts.txt -P licences.cmake
# Each line of parts.txt: name|what it does here|its licence file.
function(escaped text result)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

string(CONCAT page "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Quorvista: licences</title>\n"
         "<style>body{font-family:sans-serif;max-width:50em;margin:2em auto}pre{white-space:pre-wrap;font-size:0.8em}</style>"
         "</head>\n<body>\n<h1>What this page is made of, and under which licences</h1>\n")
file(STRINGS ${PARTS} parts)
foreach(part ${parts})
    string(REPLACE "|" ";" fields "${part}")
    list(GET fields 0 name)
    list(GET fields 1 what)
    list(GET fields 2 file)
    file(READ ${file} text)
    escaped("${text}" text)
    string(APPEND page "<h2>${name}</h2>\n<p>${what}</p>\n<pre>${text}</pre>\n")
endforeach()
string(APPEND page "<p><a href=\"index.html\">Back</a></p>\n</body>\n</html>\n")
file(WRITE ${OUTPUT} "${page}")
