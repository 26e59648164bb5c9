#include "MainWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr QSize DefaultSize(1280, 800);
constexpr QSize MinimumSize(1100, 700);
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quillmere"));
    setObjectName(QStringLiteral("mainWindow"));
    setMinimumSize(MinimumSize);
    resize(DefaultSize);
    setStyleSheet(QStringLiteral("QMainWindow#mainWindow { background: #0d1117; }"));

    showPage();
}

void MainWindow::selectPage(SidebarItem item)
{
    if (item == m_page && m_pageWidget)
        return;
    m_page = item;
    showPage();
    Q_EMIT pageChanged(item);
}

bool MainWindow::selectPageByKey(const QString &key)
{
    const auto item = SidebarCatalogue::itemFromKey(key);
    if (!item)
        return false;
    selectPage(*item);
    return true;
}

void MainWindow::showPage()
{
    // Each selection builds its page afresh; the old page and its working state go away.
    if (m_pageWidget)
        m_pageWidget->deleteLater();

    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("page"));
    page->setStyleSheet(QStringLiteral("QWidget#page { background: #0d1117; }"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *title = new QLabel(SidebarCatalogue::title(m_page), page);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    font.setPixelSize(22);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #e6edf3;"));
    layout->addWidget(title);
    layout->addStretch(1);

    m_pageWidget = page;
    setCentralWidget(page);
}
