/*
 * Installs itself as the FolderPicker for its lifetime; chooseFolder records each request and
 * returns the set answer, ignoring the parent.
 */
#include "FakeFolderPicker.h"

FakeFolderPicker::FakeFolderPicker(const QString &answer)
    : m_answer(answer)
{
    FolderPicker::setInstance(this);
}

FakeFolderPicker::~FakeFolderPicker()
{
    FolderPicker::setInstance(nullptr);
}

QString FakeFolderPicker::chooseFolder(QWidget *, const FolderPickerRequest &request)
{
    requests.append(request);
    return m_answer;
}
