#include "HelperProgram.h"

QString HelperProgram::path(const QString &name)
{
    return QStringLiteral(QUILLMERE_TEST_HELPERS_DIR "/quillmere-test-") + name;
}
