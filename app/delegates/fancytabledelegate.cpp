#include "fancytabledelegate.h"

#include "itemdataroles.h"
#include "rowwisehovertableview.h"

#include <app/core/logging.h>
#include <app/core/widgethelpers.h>
#include <app/style/globalstyleparams.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace Lzk {

namespace {

QString kindOf(const QModelIndex &index)
{
    return index.data(EditorTypeRole).toString();
}

bool isIconKind(const QString &kind)
{
    return kind == QLatin1String("button") || kind == QLatin1String("menu")
           || kind == QLatin1String("toggle");
}

QList<QAction *> actionsOf(const QVariant &value)
{
    if (value.canConvert<QList<QAction *>>())
        return value.value<QList<QAction *>>();
    QList<QAction *> actions;
    const QVariantList list = value.toList();
    for (const QVariant &entry : list) {
        if (auto *action = qobject_cast<QAction *>(entry.value<QObject *>()))
            actions.append(action);
    }
    return actions;
}

} // namespace

FancyTableDelegate::FancyTableDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{}

std::optional<std::pair<int, double>> FancyTableDelegate::scalarFormat(double resolution)
{
    if (!std::isfinite(resolution) || resolution <= 0.0)
        return std::nullopt;
    const int decimals = std::max(0, int(std::trunc(-std::log10(resolution))));
    return std::pair{decimals, 10.0 * resolution};
}

QWidget *FancyTableDelegate::createEditor(QWidget *parent,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const QString kind = kindOf(index);
    if (kind == QLatin1String("valuelist") || kind == QLatin1String("listmodel")) {
        auto *combo = new QComboBox(parent);
        if (kind == QLatin1String("listmodel")) {
            auto *model = qobject_cast<QAbstractItemModel *>(
                index.data(EditorChoicesRole).value<QObject *>());
            if (model)
                combo->setModel(model);
        } else {
            const QStringList texts = index.data(EditorChoicesRole).toStringList();
            const QVariantList values = index.data(EditorChoiceDataRole).toList();
            for (int i = 0; i < texts.size(); ++i)
                combo->addItem(texts.at(i), i < values.size() ? values.at(i) : QVariant());
        }
        combo->setFrame(false);
        connect(combo, &QComboBox::currentIndexChanged, this, &FancyTableDelegate::forceCommit);
        return combo;
    }
    if (kind == QLatin1String("scalar")) {
        auto *box = new QDoubleSpinBox(parent);
        box->setMinimum(index.data(MinimumRole).toDouble());
        box->setMaximum(index.data(MaximumRole).toDouble());
        bool ok = false;
        const double resolution = index.data(ResolutionRole).toDouble(&ok);
        // A missing or non-positive resolution keeps the box's own format.
        if (const auto format = ok ? scalarFormat(resolution) : std::nullopt) {
            box->setDecimals(format->first);
            box->setSingleStep(format->second);
        }
        box->setSuffix(index.data(SuffixRole).toString());
        return box;
    }
    if (!kind.isEmpty()) {
        qCWarning(lcApp) << "No editor implemented for type" << kind << "in FancyTableDelegate!";
        return nullptr;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void FancyTableDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QVariant value = index.data(Qt::EditRole);
        int found = -1;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i, Qt::UserRole) == value) {
                found = i;
                break;
            }
        }
        combo->setCurrentIndex(found);
        combo->showPopup();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void FancyTableDelegate::setModelData(QWidget *editor,
                                      QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    const QString kind = kindOf(index);
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (combo && (kind == QLatin1String("valuelist") || kind == QLatin1String("listmodel"))) {
        model->setData(index, combo->currentData(Qt::UserRole), Qt::EditRole);
        combo->deleteLater();
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void FancyTableDelegate::forceCommit()
{
    if (auto *combo = qobject_cast<QComboBox *>(sender()))
        emit commitData(combo);
}

void FancyTableDelegate::paint(QPainter *painter,
                               const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QString kind = kindOf(index);
    QStyleOptionViewItem opt(option);
    if (isIconKind(kind)) {
        initStyleOption(&opt, index);
        const QIcon icon = opt.icon;
        const QStyle::State state = opt.state;
        const auto *hoverView = qobject_cast<const RowWiseHoverTableView *>(m_view.data());
        if (hoverView && index.row() == hoverView->hoveredRow())
            opt.state |= QStyle::State_MouseOver;
        opt.text.clear();
        opt.icon = QIcon();
        opt.decorationSize = QSize(-1, -1);
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        if (kind == QLatin1String("toggle") && !index.data(Qt::EditRole).toBool())
            return;
        const QIcon::Mode mode = !(state & QStyle::State_Enabled)   ? QIcon::Disabled
                                 : (state & QStyle::State_Selected) ? QIcon::Selected
                                                                    : QIcon::Normal;
        icon.paint(painter,
                   QStyle::alignedRect(
                       option.direction, Qt::AlignCenter, option.decorationSize, option.rect),
                   Qt::AlignCenter,
                   mode,
                   QIcon::Off);
        return;
    }

    if (!(index.flags() & Qt::ItemIsEditable))
        opt.state |= QStyle::State_ReadOnly;
    QStyledItemDelegate::paint(painter, opt, index);
    if (!index.data(RowFrameRole).toBool())
        return;
    const GlobalStyleParams *styleParams = GlobalStyleParams::instance();
    painter->save();
    painter->setPen(styleParams ? styleParams->eqTableHoverBorder() : QColor(Qt::blue));
    const QRect r = option.rect;
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (index.column() == 0)
        painter->drawLine(r.topLeft(), r.bottomLeft());
    if (index.model() && index.column() == index.model()->columnCount(index.parent()) - 1)
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

bool FancyTableDelegate::editorEvent(QEvent *event,
                                     QAbstractItemModel *model,
                                     const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (!index.model() || !(index.flags() & Qt::ItemIsEnabled) || !triggersButton(event))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QString kind = kindOf(index);
    if (kind == QLatin1String("button")) {
        if (auto *action = qobject_cast<QAction *>(index.data(ButtonActionRole).value<QObject *>()))
            action->trigger();
        else
            model->setData(index, QVariant(), Qt::EditRole);
        return true;
    }
    if (kind == QLatin1String("toggle")) {
        model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
        return true;
    }
    if (kind == QLatin1String("menu") && m_view) {
        QMenu menu(m_view);
        menu.addActions(actionsOf(index.data(EditorChoicesRole)));
        menu.exec(m_view->viewport()->mapToGlobal(option.rect.bottomLeft()));
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace Lzk
