#pragma once

// Answers every folder request with a set folder (empty: as if cancelled) and records the requests.
// Installs itself for its lifetime.

#include "platform/FolderPicker.h"

#include <QList>

class FakeFolderPicker : public FolderPicker
{
public:
    explicit FakeFolderPicker(const QString &answer = QString());
    ~FakeFolderPicker() override;

    void setAnswer(const QString &answer) { m_answer = answer; }
    QString chooseFolder(QWidget *parent, const FolderPickerRequest &request) override;

    QList<FolderPickerRequest> requests;

private:
    QString m_answer;
};
