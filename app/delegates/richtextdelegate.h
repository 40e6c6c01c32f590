#pragma once

#include <QStyledItemDelegate>

#include <memory>

class QTextDocument;

namespace Lzk {

// Paints the cell's text as HTML or Markdown. The text is shown as the model gives it:
// models escape names that come from devices or files.
class RichTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum RichtTextType { Html = 0, Markdown = 1 };

    explicit RichTextDelegate(RichtTextType type, QObject *parent = nullptr);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::unique_ptr<QTextDocument> makeDocument(const QString &text) const;

    RichtTextType m_type;
};

} // namespace Lzk
