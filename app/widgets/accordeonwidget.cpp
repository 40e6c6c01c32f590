#include "accordeonwidget.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace Lzk {

AccordeonWidgetItem::AccordeonWidgetItem(QWidget *content,
                                         const QString &title,
                                         AccordeonWidget *accordion)
    : QWidget(accordion)
    , m_titleButton(new QPushButton(title, this))
    , m_content(content)
    , m_accordion(accordion)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_titleButton->setCheckable(true);
    m_titleButton->setChecked(true);
    layout->addWidget(m_titleButton);
    layout->addWidget(content);
    connect(m_titleButton, &QPushButton::toggled, this, &AccordeonWidgetItem::handleToggled);
}

void AccordeonWidgetItem::setOpen(bool open)
{
    m_titleButton->setChecked(open);
}

bool AccordeonWidgetItem::isOpen() const
{
    return m_titleButton->isChecked();
}

void AccordeonWidgetItem::handleToggled(bool open)
{
    m_content->setVisible(open);
    if (!m_accordion)
        return;
    if (open)
        m_accordion->restoreOriginalStretchFactor(this);
    else
        m_accordion->removeStretchFactor(this);
}

AccordeonWidget::AccordeonWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 7, 0, 0);
    m_layout->setSpacing(7);
    m_layout->addStretch();
}

AccordeonWidgetItem *AccordeonWidget::addWidget(QWidget *widget, const QString &title, int stretch)
{
    auto *section = new AccordeonWidgetItem(widget, title, this);
    m_layout->insertWidget(m_layout->count() - 1, section, stretch);
    m_stretchFactors.insert(section, stretch);
    return section;
}

void AccordeonWidget::setWidgetOpen(QWidget *widget, bool open)
{
    auto *section = widget ? qobject_cast<AccordeonWidgetItem *>(widget->parentWidget()) : nullptr;
    if (section && section->parentWidget() == this)
        section->setOpen(open);
}

void AccordeonWidget::restoreOriginalStretchFactor(QWidget *section)
{
    m_layout->setStretchFactor(section, m_stretchFactors.value(section, 0));
}

void AccordeonWidget::removeStretchFactor(QWidget *section)
{
    m_layout->setStretchFactor(section, 0);
}

int AccordeonWidget::stretchOf(QWidget *section) const
{
    const int index = m_layout->indexOf(section);
    return index < 0 ? -1 : m_layout->stretch(index);
}

} // namespace Lzk
