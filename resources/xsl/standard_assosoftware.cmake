# The "Standard" and "AssoSoftware" stylesheets share one source,
# fattura.xsl.in; the build writes each of them out whole. Lines between a
# marker line <!--#standard--> or <!--#assosoftware--> and the next marker
# (<!--#end--> closes) belong to that variant alone; marker lines are dropped.
# Standard is written with LF line ends, AssoSoftware with CR.
#
# Included by resources/CMakeLists.txt it adds the build rules; run with
# cmake -P it writes one variant:
#   cmake -DVARIANT=standard|assosoftware -DSOURCE=<in> -DOUTPUT=<out> -P <this file>

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)  # empty lines are list elements too
  if(NOT VARIANT MATCHES "^(standard|assosoftware)$" OR NOT SOURCE OR NOT OUTPUT)
    message(FATAL_ERROR "usage: cmake -DVARIANT=standard|assosoftware -DSOURCE=<in> -DOUTPUT=<out> -P ${CMAKE_SCRIPT_MODE_FILE}")
  endif()

  file(READ "${SOURCE}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  # The text is split into a CMake list of lines: stand-ins keep the
  # characters that lists treat specially.
  string(ASCII 1 semicolon)
  string(ASCII 2 open_bracket)
  string(ASCII 3 close_bracket)
  string(ASCII 4 backslash)
  string(REPLACE "\\" "${backslash}" text "${text}")
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open_bracket}" text "${text}")
  string(REPLACE "]" "${close_bracket}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(section "")
  set(number 0)
  set(kept "")
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" marker)
    if(marker MATCHES "^<!--#(standard|assosoftware|end)-->$")
      if(CMAKE_MATCH_1 STREQUAL "end")
        if(section STREQUAL "")
          message(FATAL_ERROR "${SOURCE}:${number}: <!--#end--> without a variant")
        endif()
        set(section "")
      else()
        set(section "${CMAKE_MATCH_1}")
      endif()
      continue()
    elseif(marker MATCHES "<!--#")
      message(FATAL_ERROR "${SOURCE}:${number}: a marker must stand alone on its line")
    endif()
    if(section STREQUAL "" OR section STREQUAL VARIANT)
      list(APPEND kept "${line}")
    endif()
  endforeach()
  if(NOT section STREQUAL "")
    message(FATAL_ERROR "${SOURCE}: the variant \"${section}\" is not closed by <!--#end-->")
  endif()

  if(VARIANT STREQUAL "assosoftware")
    string(ASCII 13 line_end)
  else()
    set(line_end "\n")
  endif()
  list(JOIN kept "${line_end}" text)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open_bracket}" "[" text "${text}")
  string(REPLACE "${close_bracket}" "]" text "${text}")
  string(REPLACE "${backslash}" "\\" text "${text}")
  # Written beside and moved in, so that no reader ever sees half a stylesheet.
  file(WRITE "${OUTPUT}.part" "${text}")
  file(RENAME "${OUTPUT}.part" "${OUTPUT}")
  return()
endif()

set(bruvallina_fattura_source ${CMAKE_CURRENT_LIST_DIR}/fattura.xsl.in)
set(bruvallina_fattura_outputs "")
foreach(variant IN ITEMS standard assosoftware)
  set(output ${BRUVALLINA_STAGE_DIR}/xsl/${variant}.xsl)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DVARIANT=${variant} -DSOURCE=${bruvallina_fattura_source}
            -DOUTPUT=${output} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${bruvallina_fattura_source} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Writing the ${variant} stylesheet"
    VERBATIM)
  list(APPEND bruvallina_fattura_outputs ${output})
  install(FILES ${output} DESTINATION ${BRUVALLINA_DATADIR}/xsl)
endforeach()
add_custom_target(bruvallina_stylesheets_standard ALL DEPENDS ${bruvallina_fattura_outputs})
