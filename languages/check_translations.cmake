# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tr() text of app/ has no finished translation in one of languages/vantrel_*.ts:
# lupdate collects the texts into a copy of each file, which must then hold no unfinished entry.
#   cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<project> -DWORK_DIR=<scratch folder> -P check_translations.cmake
file(GLOB _ts_files "${SOURCE_DIR}/languages/vantrel_*.ts")
if(NOT _ts_files)
  message(FATAL_ERROR "no translation files in ${SOURCE_DIR}/languages")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
set(_failed FALSE)
foreach(_ts IN LISTS _ts_files)
  get_filename_component(_name "${_ts}" NAME)
  set(_copy "${WORK_DIR}/${_name}")
  file(COPY_FILE "${_ts}" "${_copy}")
  execute_process(COMMAND "${LUPDATE}" -silent -locations none -source-language de "${SOURCE_DIR}/app" -ts "${_copy}"
                  RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${_name}: ${_err}")
  endif()
  file(READ "${_copy}" _text)
  string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\">" _missing "${_text}")
  foreach(_entry IN LISTS _missing)
    string(REGEX REPLACE "<source>([^<]*)</source>.*" "\\1" _source "${_entry}")
    message(SEND_ERROR "${_name}: no translation for \"${_source}\"")
    set(_failed TRUE)
  endforeach()
endforeach()
if(_failed)
  message(FATAL_ERROR "Run `cmake --build <build folder> --target update_translations` and translate the entries "
                      "marked unfinished in languages/.")
endif()
