#pragma once

// The one dark palette every page draws with, the chart series colours and the monospaced fonts.
// Created on first use; safe to read from any thread.

#include <QColor>
#include <QFont>
#include <QList>

class Theme
{
public:
    static QColor background();
    static QColor surface();
    static QColor hover();
    static QColor raised();
    static QColor border();
    static QColor divider();
    static QColor textPrimary();
    static QColor textSecondary();
    static QColor textMuted();
    static QColor textFaint();
    static QColor blue();
    static QColor purple();
    static QColor green();
    static QColor red();
    static QColor orange();
    static QColor teal();
    static QColor pink();

    // A disabled control is drawn at this opacity.
    static constexpr qreal DisabledOpacity = 0.4;

    // Item n of a list takes entry n modulo 8.
    static const QList<QColor> &chartPalette();
    static QColor chartColor(qsizetype index);

    // The system font at a size in points (device-independent pixels).
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

    static QFont monoFont11();
    static QFont monoFont10();
};
