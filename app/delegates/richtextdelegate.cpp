#include "richtextdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace Lzk {

RichTextDelegate::RichTextDelegate(RichtTextType type, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_type(type)
{}

std::unique_ptr<QTextDocument> RichTextDelegate::makeDocument(const QString &text) const
{
    auto document = std::make_unique<QTextDocument>();
    if (m_type == Markdown)
        document->setMarkdown(text, QTextDocument::MarkdownDialectCommonMark);
    else
        document->setHtml(text);
    return document;
}

void RichTextDelegate::paint(QPainter *painter,
                             const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (!index.model() || !(index.flags() & Qt::ItemIsEditable))
        opt.state |= QStyle::State_ReadOnly;
    const std::unique_ptr<QTextDocument> document = makeDocument(opt.text);
    opt.text.clear();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    painter->save();
    painter->translate(textRect.topLeft());
    painter->setClipRect(textRect.translated(-textRect.topLeft()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = opt.palette;
    context.cursorPosition = -1;
    document->documentLayout()->draw(painter, context);
    painter->restore();
}

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const std::unique_ptr<QTextDocument> document = makeDocument(opt.text);
    document->setTextWidth(opt.rect.width());
    return {std::max(opt.decorationSize.width(), int(document->idealWidth())),
            std::max(opt.decorationSize.height(), int(document->size().height()))};
}

} // namespace Lzk
