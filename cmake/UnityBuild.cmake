# Unity builds (-DQUILLMERE_UNITY=ON, the default): a target's sources compile in batches, one translation
# unit per batch, so the Qt and standard headers that take most of a file's compile time are parsed once
# per batch instead of once per file. Every file still includes what it uses and compiles on its own with
# -DQUILLMERE_UNITY=OFF.
#
# Files keep their helpers in anonymous namespaces under short names (Spacing, PadX, Fixture), and two
# such files cannot share a batch. Instead of renaming them, each file's top-level names are read here
# and a file joins the first batch with room that declares none of them. The reading is line-based: a
# clash it misses shows as a redefinition in a Unity/unity_*.cxx file; give that file the source property
# SKIP_UNITY_BUILD_INCLUSION, or a name of its own.
option(QUILLMERE_UNITY "Compile each target's sources in batches" ON)
set(QUILLMERE_UNITY_BATCH_SIZE 8 CACHE STRING "Most sources per batch in a unity build")

# GCC takes a batched .cpp for a header and warns that a class using the file's anonymous namespace has
# internal linkage; within one translation unit that is exactly what the file meant.
if(QUILLMERE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND QUILLMERE_WARNINGS -Wno-subobject-linkage)
endif()

# Names a file declares at file scope: definitions and declarations that start a line (house style does
# not indent namespace bodies), types, aliases, using-declarations and macros. Member definitions
# (Class::name) are skipped.
function(quillmere_unity_names file out_var)
  file(STRINGS ${file} lines REGEX "^[A-Za-z_#]")
  set(names "")
  foreach(line IN LISTS lines)
    set(name "")
    if(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      set(name "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^(namespace|template|using namespace|extern \"C\"|#)")
    elseif(line MATCHES "^using[ \t]+[A-Za-z_][A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*)[ \t]*;")
      # A using-declaration brings a shared helper in under its own name.
      set(name "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^(class|struct|union|enum|enum class|enum struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[^;]*$")
      set(name "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^([^=({[;]*[^A-Za-z0-9_:])?([A-Za-z_][A-Za-z0-9_]*)[ \t]*[=({[;]")
      set(name "${CMAKE_MATCH_2}")
      # Macro calls (Q_DECLARE_METATYPE, QTEST_...) and keywords name nothing of the file's own.
      if(name MATCHES "^[A-Z0-9_]+$" OR name MATCHES "^(static_assert|operator|return|decltype|sizeof)$")
        set(name "")
      endif()
    endif()
    if(name)
      list(APPEND names "${name}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# Puts `target`'s C++ sources into batches of at most QUILLMERE_UNITY_BATCH_SIZE files that declare no
# name twice. Files keep their order, so a batch holds neighbours from one folder where it can.
function(quillmere_unity target)
  if(NOT QUILLMERE_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batch_count 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    if(NOT EXISTS ${path})
      continue()
    endif()
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    quillmere_unity_names(${path} names)
    set(chosen "")
    set(batch 0)
    while(batch LESS batch_count)
      list(LENGTH batch_${batch}_files used)
      if(used LESS QUILLMERE_UNITY_BATCH_SIZE)
        set(clash FALSE)
        foreach(name IN LISTS names)
          if(name IN_LIST batch_${batch}_names)
            set(clash TRUE)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(chosen ${batch})
          break()
        endif()
      endif()
      math(EXPR batch "${batch} + 1")
    endwhile()
    if(chosen STREQUAL "")
      set(chosen ${batch_count})
      math(EXPR batch_count "${batch_count} + 1")
      set(batch_${chosen}_files "")
      set(batch_${chosen}_names "")
    endif()
    list(APPEND batch_${chosen}_files ${source})
    list(APPEND batch_${chosen}_names ${names})
  endforeach()
  set(batch 0)
  while(batch LESS batch_count)
    set_source_files_properties(${batch_${batch}_files} PROPERTIES UNITY_GROUP "batch_${batch}")
    math(EXPR batch "${batch} + 1")
  endwhile()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
