#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace Lzk {

class AccordeonWidget;

// One section of an accordion: a checkable title button over its content.
class AccordeonWidgetItem : public QWidget
{
    Q_OBJECT
public:
    AccordeonWidgetItem(QWidget *content, const QString &title, AccordeonWidget *accordion);

    void setOpen(bool open);
    bool isOpen() const;
    QPushButton *titleButton() const { return m_titleButton; }
    QWidget *content() const { return m_content; }

private:
    void handleToggled(bool open);

    QPushButton *m_titleButton = nullptr; // child
    QWidget *m_content = nullptr;         // child
    QPointer<AccordeonWidget> m_accordion;
};

// A vertical stack of sections; closed sections take no extra space.
class AccordeonWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AccordeonWidget(QWidget *parent = nullptr);

    AccordeonWidgetItem *addWidget(QWidget *widget, const QString &title, int stretch);
    void setWidgetOpen(QWidget *widget, bool open);
    void restoreOriginalStretchFactor(QWidget *section);
    void removeStretchFactor(QWidget *section);
    int stretchOf(QWidget *section) const;

private:
    QVBoxLayout *m_layout = nullptr;
    QHash<QWidget *, int> m_stretchFactors;
};

} // namespace Lzk
