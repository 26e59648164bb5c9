#pragma once

// How old a cached scan is and when it will be redone: a clock symbol and "Cached · 2 min ago", or
// "Stale · refreshing soon" once the cache lifetime has passed, with a countdown in the tooltip. Keeps no
// clock of its own: the owner passes the scan date, the lifetime and its own "now", which it advances every
// 30 seconds. Shows nothing and takes no space while there is no scan date. GUI thread.

#include <QDateTime>
#include <QWidget>

#include <optional>

class LastScannedPill : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SymbolSize = 10; // a 9-point symbol fills about a 10-point square
    static constexpr int TextPixelSize = 10;
    static constexpr int Spacing = 4;

    explicit LastScannedPill(QWidget *parent = nullptr);

    std::optional<QDateTime> date() const { return m_date; }
    double cacheLifetime() const { return m_cacheLifetime; }
    QDateTime now() const { return m_now; }
    void setDate(const std::optional<QDateTime> &date);
    // Seconds.
    void setCacheLifetime(double seconds);
    void setNow(const QDateTime &now);
    void setValues(const std::optional<QDateTime> &date, double cacheLifetimeSeconds, const QDateTime &now);

    // What the pill reads and its tooltip; both empty without a date.
    QString text() const;
    QString helpText() const;

    // "just now", "5 sec ago", "3 min ago", "2 hr ago", "1 day ago", "4 days ago".
    static QString relativeAgeText(const QDateTime &date, const QDateTime &now);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double ageSeconds() const;
    double remainingSeconds() const;
    void refresh();
    void applyVisibility();

    std::optional<QDateTime> m_date;
    double m_cacheLifetime = 0;
    QDateTime m_now;
    bool m_hiddenWithoutDate = false;
};
