# Precompiled headers (-DQUILLMERE_PCH=ON): the Qt and standard headers most translation units include
# are parsed once per set of compile flags instead of once per file. Every file still includes what it
# uses, so the build is the same either way.
#
# Off by default. GCC maps the precompiled file into each compiler and writes into many of its pages, and
# on our 8-core build machine (a virtual machine) each such write costs a TLB shootdown across the cores
# the compiler ran on: with every core busy, compiling a sample of the library's files took about a third
# more CPU and wall time with them than without; with half the cores busy they saved about a sixth. Under a
# compiler cache they also defeat sharing: the precompiled header differs from one build to the next, so
# every object hashed with it misses.
option(QUILLMERE_PCH "Precompile the common Qt and standard headers" OFF)

# What most files include. A header few files use costs more to load into every file than it saves
# in the few that parse it.
set(QUILLMERE_PCH_HEADERS
  <algorithm> <atomic> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QDateTime> <QHash> <QList> <QMap> <QMetaType> <QObject> <QPointer> <QSet> <QString>
  <QStringList> <QTimer> <QUrl> <QUuid> <QVariant>
  <QColor> <QFont> <QIcon> <QImage> <QPainter> <QPixmap>
  <QAbstractButton> <QHBoxLayout> <QLabel> <QVBoxLayout> <QWidget>)

# Test files add Qt Test and the fixtures' usual headers.
set(QUILLMERE_TEST_PCH_HEADERS ${QUILLMERE_PCH_HEADERS}
  <QMutex> <QSettings> <QSignalSpy> <QTemporaryDir> <QTest>)

# Classes include their own moc output, so a target's mocs_compilation.cpp is near empty: loading
# the headers into it would cost more than it compiles.
function(quillmere_skip_precompiled_in_moc_collection target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# `host` builds the headers listed after it.
function(quillmere_precompile host)
  if(QUILLMERE_PCH)
    target_precompile_headers(${host} PRIVATE ${ARGN})
    quillmere_skip_precompiled_in_moc_collection(${host})
  endif()
endfunction()

# `target` reuses what `host` built. The compiler accepts a precompiled header only where the options
# that shape code match and every macro the headers read is defined alike (flags set for all targets,
# such as the sanitizers, stay alike); otherwise -Winvalid-pch warns and the headers are parsed.
function(quillmere_reuse_precompiled target host)
  if(QUILLMERE_PCH)
    target_precompile_headers(${target} REUSE_FROM ${host})
    quillmere_skip_precompiled_in_moc_collection(${target})
  endif()
endfunction()
