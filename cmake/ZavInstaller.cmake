# The add-in's COM registration and its Windows Installer package, both from one table
# (windows/com_registry.txt): the table becomes the rows that registration.cpp writes for
# regsvr32, and the package's own Registry rows, so that the two cannot drift apart.

# The GUID that the IDL gives the item of this kind (library, interface, coclass).
function(zav_idl_uuid idl_file kind out)
  file(READ ${idl_file} idl)
  if(NOT idl MATCHES "uuid\\(([0-9A-Fa-f-]+)\\)[^]]*\\][ \t\r\n]*${kind}[ \t]")
    message(FATAL_ERROR "${idl_file}: no uuid for the ${kind}")
  endif()
  string(TOUPPER "{${CMAKE_MATCH_1}}" guid)
  set(${out} ${guid} PARENT_SCOPE)
endfunction()

# The table's rows as a list of "key|name|value" entries.
function(zav_com_registry_rows table out)
  file(STRINGS ${table} lines ENCODING UTF-8 REGEX "^[^#]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[^|]+\\|[^|]*\\|[^|]+$")
      message(FATAL_ERROR "${table}: not key|name|value: ${line}")
    endif()
  endforeach()
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

# Writes the rows as initialisers of registration.cpp's RegistryEntry, placeholders kept: the
# DLL fills them in when it registers itself.
function(zav_write_registry_entries table output)
  zav_com_registry_rows(${table} rows)
  get_filename_component(table_name ${table} NAME)
  set(text "// Generated from ${table_name}.\n")
  foreach(row IN LISTS rows)
    string(REPLACE "\\" "\\\\" row "${row}")
    string(REPLACE "|" "\", L\"" row "${row}")
    string(APPEND text "RegistryEntry{L\"${row}\"},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY)
endfunction()

# The rows as the package's RegistryValue elements under HKLM\Software\Classes: the placeholders
# become the identifiers of the IDL, the installed DLL ([#file_id]) and its folder.
function(zav_installer_registry_rows table idl_file prog_id file_id platform out)
  zav_com_registry_rows(${table} rows)
  zav_idl_uuid(${idl_file} library libid)
  zav_idl_uuid(${idl_file} interface iid)
  zav_idl_uuid(${idl_file} coclass clsid)
  set(xml "")
  foreach(row IN LISTS rows)
    # Longer names first, so that $MODULEDIR is not taken for $MODULE.
    foreach(pair "$MODULEDIR=[INSTALLDIR]" "$MODULE=[#${file_id}]" "$PROGID=${prog_id}" "$CLSID=${clsid}"
                 "$LIBID=${libid}" "$IID=${iid}" "$PLATFORM=${platform}")
      string(FIND "${pair}" "=" equals)
      string(SUBSTRING "${pair}" 0 ${equals} name)
      math(EXPR equals "${equals} + 1")
      string(SUBSTRING "${pair}" ${equals} -1 value)
      string(REPLACE "${name}" "${value}" row "${row}")
    endforeach()
    string(REPLACE "&" "&amp;" row "${row}")
    string(REPLACE "\"" "&quot;" row "${row}")
    string(REPLACE "<" "&lt;" row "${row}")
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 key)
    list(GET fields 1 value_name)
    list(GET fields 2 value)
    set(name_attribute "")
    if(NOT value_name STREQUAL "")
      set(name_attribute " Name=\"${value_name}\"")
    endif()
    string(APPEND xml "            <RegistryValue Root=\"HKLM\" Key=\"Software\\Classes\\${key}\"${name_attribute}"
                      " Type=\"string\" Value=\"${value}\"/>\n")
  endforeach()
  set(${out} "${xml}" PARENT_SCOPE)
endfunction()
