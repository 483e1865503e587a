# 68000 fixtures from source, built with the project's tools:
#   assembly --(GNU as)--> ELF object --(hunk_link)--> hunk executable or raw
#   binary --(ofs_build)--> bootable OFS disk image.
#
# nuvaris_asm_object(<object> <source.s>)
# nuvaris_hunk_program(<output> <source.s>)   relocatable program for a disk
# nuvaris_raw_binary(<output> <source.s>)     code that runs where it is put
# nuvaris_disk(<target> OUTPUT <image.adf> [VOLUME <name>]
#              [BOOTBLOCK <source.s> | NO_BOOTBLOCK] [DATE <days:minutes:ticks>]
#              [TREE <host folder>...] [PROGRAMS <disk/path>=<source.s>...]
#              [FILES <disk/path>=<host file>...] [DIRS <disk/path>...]
#              [CATALOGUE <file> STEM <stem> TEXT <text>])
#   makes the image at build time as part of ALL; the standard bootblock is
#   used unless BOOTBLOCK or NO_BOOTBLOCK says otherwise. CATALOGUE also
#   writes the image's catalogue row, a verified dump of role <stem>.
# Sources are assembled with -m68000, their own folder and tools/asm (for
# amiga.i) on the include path. Relative paths are taken from the current
# source folder (sources, TREE, FILES) or binary folder (outputs).

find_program(NUVARIS_M68K_AS m68k-linux-gnu-as REQUIRED)
set(NUVARIS_ASM_DIR ${CMAKE_CURRENT_LIST_DIR}/asm CACHE INTERNAL "amiga.i and the standard bootblock")

function(nuvaris_asm_object object source)
  get_filename_component(src ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(obj ${object} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  get_filename_component(src_dir ${src} DIRECTORY)
  get_filename_component(obj_dir ${obj} DIRECTORY)
  file(MAKE_DIRECTORY ${obj_dir})
  add_custom_command(OUTPUT ${obj}
    COMMAND ${NUVARIS_M68K_AS} -m68000 -I ${src_dir} -I ${NUVARIS_ASM_DIR} --MD ${obj}.d -o ${obj} ${src}
    DEPENDS ${src}
    DEPFILE ${obj}.d
    COMMENT "Assembling ${source}"
    VERBATIM)
endfunction()

function(nuvaris_hunk_program output source)
  get_filename_component(out ${output} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  nuvaris_asm_object(${out}.o ${source})
  add_custom_command(OUTPUT ${out}
    COMMAND hunk_link -o ${out} ${out}.o
    DEPENDS hunk_link ${out}.o
    COMMENT "Linking ${output}"
    VERBATIM)
endfunction()

function(nuvaris_raw_binary output source)
  get_filename_component(out ${output} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  nuvaris_asm_object(${out}.o ${source})
  add_custom_command(OUTPUT ${out}
    COMMAND hunk_link --raw -o ${out} ${out}.o
    DEPENDS hunk_link ${out}.o
    COMMENT "Linking ${output} (raw)"
    VERBATIM)
endfunction()

function(nuvaris_disk target)
  cmake_parse_arguments(D "NO_BOOTBLOCK" "OUTPUT;VOLUME;BOOTBLOCK;DATE;CATALOGUE;STEM;TEXT"
                        "TREE;PROGRAMS;FILES;DIRS" ${ARGN})
  if(NOT D_OUTPUT)
    message(FATAL_ERROR "nuvaris_disk(${target}): OUTPUT is required")
  endif()
  get_filename_component(adf ${D_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}_files)
  set(args -o ${adf})
  set(deps ofs_build)
  if(D_VOLUME)
    list(APPEND args --volume ${D_VOLUME})
  endif()
  if(D_DATE)
    list(APPEND args --date ${D_DATE})
  endif()
  if(NOT D_NO_BOOTBLOCK)
    if(D_BOOTBLOCK)
      set(boot_src ${D_BOOTBLOCK})
    else()
      set(boot_src ${NUVARIS_ASM_DIR}/bootblock.s)
    endif()
    nuvaris_raw_binary(${work}/bootblock.bin ${boot_src})
    list(APPEND args --bootblock ${work}/bootblock.bin)
    list(APPEND deps ${work}/bootblock.bin)
  endif()
  foreach(tree ${D_TREE})
    get_filename_component(tree_dir ${tree} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE tree_files CONFIGURE_DEPENDS ${tree_dir}/*)
    list(APPEND args --tree ${tree_dir})
    list(APPEND deps ${tree_files})
  endforeach()
  foreach(entry ${D_PROGRAMS})
    string(REGEX MATCH "^([^=]+)=(.+)$" ok ${entry})
    if(NOT ok)
      message(FATAL_ERROR "nuvaris_disk(${target}): PROGRAMS entry \"${entry}\" is not disk/path=source.s")
    endif()
    nuvaris_hunk_program(${work}/${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    list(APPEND args --file ${CMAKE_MATCH_1}=${work}/${CMAKE_MATCH_1})
    list(APPEND deps ${work}/${CMAKE_MATCH_1})
  endforeach()
  foreach(entry ${D_FILES})
    string(REGEX MATCH "^([^=]+)=(.+)$" ok ${entry})
    if(NOT ok)
      message(FATAL_ERROR "nuvaris_disk(${target}): FILES entry \"${entry}\" is not disk/path=host/file")
    endif()
    get_filename_component(host ${CMAKE_MATCH_2} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args --file ${CMAKE_MATCH_1}=${host})
    list(APPEND deps ${host})
  endforeach()
  foreach(dir ${D_DIRS})
    list(APPEND args --dir ${dir})
  endforeach()
  add_custom_command(OUTPUT ${adf}
    COMMAND ofs_build ${args}
    DEPENDS ${deps}
    COMMENT "Building disk ${D_OUTPUT}"
    VERBATIM)
  set(outputs ${adf})
  if(D_CATALOGUE)
    get_filename_component(cat ${D_CATALOGUE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
    add_custom_command(OUTPUT ${cat}
      COMMAND disk_catalogue ${cat} ${adf} ${D_STEM} ${D_TEXT}
      DEPENDS disk_catalogue ${adf}
      COMMENT "Catalogue row of ${D_OUTPUT}"
      VERBATIM)
    list(APPEND outputs ${cat})
  endif()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
