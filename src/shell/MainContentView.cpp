#include "MainContentView.h"

#include "shell/TitleBar.h"

#include <QVBoxLayout>

MainContentView::MainContentView(QWidget *parent)
    : QWidget(parent)
    , m_titleBar(new TitleBar(this))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_titleBar);
    connect(m_titleBar, &TitleBar::searchRequested, this, [this] {
        Q_EMIT navigateRequested(SidebarItem::Search);
        // Also when Search was already shown: the keys go to its field, its text selected.
        if (m_page == SidebarItem::Search && m_pageView)
            m_pageView->setFocus(Qt::ShortcutFocusReason);
    });
}

void MainContentView::showPage(SidebarItem item)
{
    if (m_pageView && item == m_page)
        return;
    m_page = item;
    if (m_pageView) {
        m_layout->removeWidget(m_pageView);
        // The old page and its working state go; shared services keep theirs. Later, because the
        // request may come from inside the old page.
        m_pageView->hide();
        m_pageView->deleteLater();
    }
    PageFactory::Context context;
    context.navigateTo = [this](SidebarItem target) { Q_EMIT navigateRequested(target); };
    m_pageView = PageFactory::create(item, context, this);
    m_pageView->setObjectName(QStringLiteral("page-") + SidebarCatalogue::pageKey(item));
    m_layout->addWidget(m_pageView, 1);
    // Shown now rather than on the layout's later pass, so a page that takes the keys has them
    // before the next key event arrives.
    if (isVisible())
        m_pageView->show();
}

#include "moc_MainContentView.cpp"
