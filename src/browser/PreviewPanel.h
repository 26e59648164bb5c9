#pragma once

// The File Browser's right column: a placeholder, the preview of the one selected item (name and
// folder, its image, the start of its text or a large symbol, information rows and a Reveal button),
// or the summary of a multiple selection. Images are decoded off the GUI thread at the size they are
// shown; the text preview reads at most 32,768 bytes of a regular file. Rebuilt from the
// FileBrowserModel when the selection, the listing or a selected folder's size changes. GUI thread.

#include "browser/SymbolButton.h"
#include "foundation/FileItem.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

class FileBrowserModel;
class ImagePreviewLoader;
class QLabel;
class QVBoxLayout;

class PreviewPanel : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int Width = 320;
    static constexpr int Margin = 14;
    static constexpr int MaxImageHeight = 220;
    static constexpr qint64 TextPreviewBytes = 32768;

    enum class Content { Placeholder, Summary, Symbol, LoadingImage, Image, Text };
    Q_ENUM(Content)

    static const QStringList &imageExtensions();
    static const QStringList &textExtensions();
    // A date in the locale's medium date style and short time style.
    static QString dateTimeText(const QDateTime &date);

    explicit PreviewPanel(FileBrowserModel *browser, QWidget *parent = nullptr);

    Content content() const { return m_content; }
    // The header's name, the summary's first line or the placeholder's text.
    QString title() const { return m_title; }
    // The summary's second line.
    QString subtitle() const { return m_subtitle; }
    QString previewText() const;
    QImage previewImage() const;
    // The large symbol shown, if any.
    QString symbol() const { return m_symbol; }
    // The information rows as (label, value), in order.
    QList<std::pair<QString, QString>> infoRows() const { return m_infoRows; }
    QString infoValue(const QString &label) const;
    SymbolButton *revealButton() const { return m_reveal; }
    ImagePreviewLoader *imageLoader() const { return m_loader; }
    // The box an image is fitted into, in points.
    QSize imageBox() const;

Q_SIGNALS:
    void contentChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void onFolderSizeChanged(const QString &path);
    void onImageLoaded(const QString &path, const QImage &image);
    void addItemPreview(QVBoxLayout *column, const FileItem &item);
    void addContentPreview(QVBoxLayout *column, const FileItem &item);
    void addLargeSymbol(QVBoxLayout *column, const FileItem &item);
    void addInfoRows(QVBoxLayout *column, const FileItem &item);
    void addPlaceholder(QVBoxLayout *column);
    void addSummary(QVBoxLayout *column);

    FileBrowserModel *m_browser;
    ImagePreviewLoader *m_loader;
    bool m_dirty = false;
    Content m_content = Content::Placeholder;
    QString m_title;
    QString m_subtitle;
    QString m_symbol;
    QList<std::pair<QString, QString>> m_infoRows;
    QPointer<QPlainTextEdit> m_text;
    QPointer<SymbolButton> m_reveal;
    // The last image decoded, kept while its item stays selected so a rebuild does not decode it again.
    QString m_imagePath;
    QImage m_image;
    bool m_imageDone = false;
};
