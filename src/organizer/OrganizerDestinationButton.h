#pragma once

// The destination of a rule as one flat button: the caption "TO" and the folder, both in the rule's
// colour, the folder shortened in the middle, and a pencil. GUI thread.

#include <QAbstractButton>
#include <QColor>

class OrganizerDestinationButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OrganizerDestinationButton(QWidget *parent = nullptr);

    // path is the folder as shown (already expanded).
    void setDestination(const QString &path, const QColor &color);
    QString destination() const { return m_path; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    QString m_shownPath;
    QColor m_color;
};
