#pragma once

// The pages' header, filter and footer strips: the card colour with a 1-point border line along one
// edge. GUI thread.

#include <QString>

class QWidget;

class EdgeStrip
{
public:
    enum class Edge { Top, Bottom };

    // name must be unique among the page's strips: the style sheet is scoped to it.
    static QWidget *make(const QString &name, Edge edge, QWidget *parent);
};
