/*
 * Installs itself as the FileSavePicker for its lifetime; chooseFile records each request and
 * returns the set answer, ignoring the parent.
 */
#include "FakeFileSavePicker.h"

FakeFileSavePicker::FakeFileSavePicker(const QString &answer)
    : m_answer(answer)
{
    FileSavePicker::setInstance(this);
}

FakeFileSavePicker::~FakeFileSavePicker()
{
    FileSavePicker::setInstance(nullptr);
}

QString FakeFileSavePicker::chooseFile(QWidget *, const FileSaveRequest &request)
{
    requests.append(request);
    return m_answer;
}
