#pragma once

// Stands in for a page that is not built yet: its title on the page background.

#include <QWidget>

class EmptyPageView : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyPageView(const QString &title, QWidget *parent = nullptr);
};
