#pragma once

// Answers every save request with a set path (empty: as if cancelled) and records the requests.
// Installs itself for its lifetime.

#include "platform/FileSavePicker.h"

#include <QList>

class FakeFileSavePicker : public FileSavePicker
{
public:
    explicit FakeFileSavePicker(const QString &answer = QString());
    ~FakeFileSavePicker() override;

    void setAnswer(const QString &answer) { m_answer = answer; }
    QString chooseFile(QWidget *parent, const FileSaveRequest &request) override;

    QList<FileSaveRequest> requests;

private:
    QString m_answer;
};
