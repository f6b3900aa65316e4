# Builds the user guide's Qt Help collection from the pages and tables in docs/help, and fails
# on anything that would leave a topic of the desktop without its page.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -DOUT_DIR=<program folder>
#         -DQHELPGENERATOR=<path> -P tools/help_collection.cmake
#
# Tables (comma separated, first line the headings, no commas inside a field):
#   docs/help/pages.csv   page,title                the pages in reading order (the contents)
#   docs/help/topics.csv  number,page,anchor,title  every help context number of the desktop
#   docs/help/index.csv   term,page,anchor          further index entries
# Checks, each one a failure of the build:
#   - every page of the tables exists and every anchor is an id="..." of its page;
#   - every context number used by the desktop's code (a number 10100 to 10399 in
#     desktop/shell or desktop/sheet, or a constant named *Help* given a number) is in topics.csv;
#   - qhelpgenerator ends without an error and prints no warning.
# Output: VESK.qch and VESK.qhc in OUT_DIR. A context number N is the keyword id "ctxN".

cmake_minimum_required(VERSION 3.20)

foreach(var SOURCE_DIR WORK_DIR OUT_DIR QHELPGENERATOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "help collection: ${var} is not given")
  endif()
endforeach()

set(help_dir "${SOURCE_DIR}/docs/help")
set(failures "")

function(xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Reads a table into a list of rows, each row's fields joined by "|".
function(read_table name expected_fields out)
  file(STRINGS "${help_dir}/${name}" lines ENCODING UTF-8)
  list(POP_FRONT lines)
  set(rows "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REPLACE "," ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL expected_fields)
      message(FATAL_ERROR "help collection: ${name}: \"${line}\" has ${count} fields, not ${expected_fields}")
    endif()
    string(REPLACE ";" "|" row "${fields}")
    list(APPEND rows "${row}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

read_table(pages.csv 2 page_rows)
read_table(topics.csv 4 topic_rows)
read_table(index.csv 3 index_rows)

# Pages and their anchors.
set(pages "")
foreach(row IN LISTS page_rows)
  string(REPLACE "|" ";" f "${row}")
  list(GET f 0 page)
  list(APPEND pages "${page}")
  if(NOT EXISTS "${help_dir}/${page}")
    list(APPEND failures "pages.csv names ${page}, which does not exist")
  endif()
endforeach()

function(check_target table page anchor)
  if(NOT page IN_LIST pages)
    set(failures ${failures} "${table}: page ${page} is not in pages.csv" PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS "${help_dir}/${page}")
    return()
  endif()
  if(NOT anchor STREQUAL "")
    file(READ "${help_dir}/${page}" html)
    string(FIND "${html}" "id=\"${anchor}\"" at)
    if(at EQUAL -1)
      set(failures ${failures} "${table}: ${page} has no id=\"${anchor}\"" PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(numbers "")
foreach(row IN LISTS topic_rows)
  string(REPLACE "|" ";" f "${row}")
  list(GET f 0 number)
  list(GET f 1 page)
  list(GET f 2 anchor)
  if(number IN_LIST numbers)
    list(APPEND failures "topics.csv: ${number} is listed twice")
  endif()
  list(APPEND numbers "${number}")
  if(anchor STREQUAL "")
    list(APPEND failures "topics.csv: ${number} has no anchor")
  endif()
  check_target(topics.csv "${page}" "${anchor}")
endforeach()
foreach(row IN LISTS index_rows)
  string(REPLACE "|" ";" f "${row}")
  list(GET f 1 page)
  list(GET f 2 anchor)
  check_target(index.csv "${page}" "${anchor}")
endforeach()

# Links between the pages and pictures: every target page, anchor and picture exists.
foreach(page IN LISTS pages)
  if(NOT EXISTS "${help_dir}/${page}")
    continue()
  endif()
  file(READ "${help_dir}/${page}" html)
  string(REGEX MATCHALL "href=\"[^\":]*\"" links "${html}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^href=\"([^\"#]*)#?([^\"]*)\"$" "\\1;\\2" parts "${link}")
    list(GET parts 0 target)
    list(GET parts 1 anchor)
    if(target STREQUAL "")
      set(target "${page}")
    endif()
    if(target MATCHES "\\.css$")
      continue()
    endif()
    check_target("${page} link" "${target}" "${anchor}")
  endforeach()
  string(REGEX MATCHALL "src=\"images/[^\"]*\"" pictures "${html}")
  foreach(picture IN LISTS pictures)
    string(REGEX REPLACE "^src=\"images/(.*)\"$" "\\1" name "${picture}")
    if(NOT EXISTS "${SOURCE_DIR}/docs/${name}" AND NOT EXISTS "${SOURCE_DIR}/desktop/shell/resources/${name}")
      list(APPEND failures "${page}: picture ${name} not found")
    endif()
  endforeach()
endforeach()

# The context numbers the desktop's code uses.
file(GLOB code_files "${SOURCE_DIR}/desktop/shell/*.h" "${SOURCE_DIR}/desktop/shell/*.cpp"
     "${SOURCE_DIR}/desktop/sheet/*.h" "${SOURCE_DIR}/desktop/sheet/*.cpp")
set(used "")
foreach(code IN LISTS code_files)
  file(READ "${code}" text)
  string(REPLACE ";" " " text "${text}")  # CMake lists split at semicolons
  string(REGEX MATCHALL "[^0-9A-Za-z_.]10[123][0-9][0-9][^0-9A-Za-z_.]" found "${text}")
  string(REGEX MATCHALL "[A-Za-z_]*Help[A-Za-z_]*[ \t]*=[ \t]*[0-9]+" named "${text}")
  foreach(item IN LISTS found named)
    string(REGEX MATCH "[0-9]+$" n "${item}")
    if(n STREQUAL "")
      string(REGEX MATCH "10[123][0-9][0-9]" n "${item}")
    endif()
    list(APPEND used "${n}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES used)
foreach(n IN LISTS used)
  if(NOT n IN_LIST numbers)
    list(APPEND failures "help context ${n} is used by the desktop but has no topic in topics.csv")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "help collection:\n  ${text}")
endif()

# The project files: contents from pages.csv with each page's second-level headings that carry
# an id beneath it, keywords from the topics (by context number) and the index table.
set(toc "")
foreach(row IN LISTS page_rows)
  string(REPLACE "|" ";" f "${row}")
  list(GET f 0 page)
  list(GET f 1 title)
  xml_escape("${title}" title)
  file(READ "${help_dir}/${page}" html)
  string(REPLACE ";" "," html "${html}")
  string(REGEX MATCHALL "<h2 id=\"[^\"]+\">[^<]*(<[^/][^>]*>[^<]*</[^>]+>[^<]*)*</h2>" headings "${html}")
  if(headings)
    string(APPEND toc "      <section title=\"${title}\" ref=\"${page}\">\n")
    foreach(heading IN LISTS headings)
      string(REGEX REPLACE "^<h2 id=\"([^\"]+)\">.*$" "\\1" anchor "${heading}")
      string(REGEX REPLACE "^<h2 id=\"[^\"]+\">(.*)</h2>$" "\\1" text "${heading}")
      string(REGEX REPLACE "<[^>]*>" "" text "${text}")
      xml_escape("${text}" text)
      string(APPEND toc "        <section title=\"${text}\" ref=\"${page}#${anchor}\"/>\n")
    endforeach()
    string(APPEND toc "      </section>\n")
  else()
    string(APPEND toc "      <section title=\"${title}\" ref=\"${page}\"/>\n")
  endif()
endforeach()

set(keywords "")
foreach(row IN LISTS topic_rows)
  string(REPLACE "|" ";" f "${row}")
  list(GET f 0 number)
  list(GET f 1 page)
  list(GET f 2 anchor)
  list(GET f 3 title)
  xml_escape("${title}" title)
  string(APPEND keywords "      <keyword name=\"${title}\" id=\"ctx${number}\" ref=\"${page}#${anchor}\"/>\n")
endforeach()
foreach(row IN LISTS index_rows)
  string(REPLACE "|" ";" f "${row}")
  list(GET f 0 term)
  list(GET f 1 page)
  list(GET f 2 anchor)
  xml_escape("${term}" term)
  set(ref "${page}")
  if(NOT anchor STREQUAL "")
    set(ref "${page}#${anchor}")
  endif()
  string(APPEND keywords "      <keyword name=\"${term}\" ref=\"${ref}\"/>\n")
endforeach()

# Copy the pages, the style sheet and the pictures into the scratch folder.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/images")
file(GLOB html_files RELATIVE "${help_dir}" "${help_dir}/*.html")
file(COPY ${help_dir}/vesk.css DESTINATION "${WORK_DIR}")
foreach(page IN LISTS html_files)
  file(COPY "${help_dir}/${page}" DESTINATION "${WORK_DIR}")
endforeach()
file(GLOB plots "${SOURCE_DIR}/docs/validation_*.png")
file(GLOB buttons "${SOURCE_DIR}/desktop/shell/resources/*_off.svg")
file(COPY ${plots} ${buttons} DESTINATION "${WORK_DIR}/images")

set(files "        <file>vesk.css</file>\n")
foreach(page IN LISTS html_files)
  string(APPEND files "        <file>${page}</file>\n")
endforeach()
foreach(picture IN LISTS plots buttons)
  get_filename_component(name "${picture}" NAME)
  string(APPEND files "        <file>images/${name}</file>\n")
endforeach()

file(WRITE "${WORK_DIR}/vesk.qhp" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<QtHelpProject version=\"1.0\">
  <namespace>org.vesk.guide</namespace>
  <virtualFolder>guide</virtualFolder>
  <filterSection>
    <toc>
${toc}    </toc>
    <keywords>
${keywords}    </keywords>
    <files>
${files}    </files>
  </filterSection>
</QtHelpProject>
")

file(WRITE "${WORK_DIR}/vesk.qhcp" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<QHelpCollectionProject version=\"1.0\">
  <docFiles>
    <generate>
      <file>
        <input>vesk.qhp</input>
        <output>VESK.qch</output>
      </file>
    </generate>
    <register>
      <file>VESK.qch</file>
    </register>
  </docFiles>
</QHelpCollectionProject>
")

execute_process(COMMAND "${QHELPGENERATOR}" vesk.qhcp -o VESK.qhc
                WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(TOLOWER "${out}${err}" said)
if(NOT result EQUAL 0 OR said MATCHES "warning|error")
  message(FATAL_ERROR "help collection: qhelpgenerator failed (exit ${result}):\n${out}${err}")
endif()

file(MAKE_DIRECTORY "${OUT_DIR}")
file(COPY "${WORK_DIR}/VESK.qch" "${WORK_DIR}/VESK.qhc" DESTINATION "${OUT_DIR}")
