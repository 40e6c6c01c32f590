#pragma once

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

namespace Lzk {

// Palette values of table views; one instance for the process.
class Palette final
{
public:
    static Palette &instance();

    QBrush tableSelectionBrush() const { return m_tableSelectionBrush; }
    QColor alertTextColour() const { return m_alertTextColour; }
    QColor weakTextColour() const { return m_weakTextColour; }
    void setWeakTextColour(const QColor &colour) { m_weakTextColour = colour; }
    // Icons showing 1 to 99 for numbered EQ bands; index 0 shows 1.
    QList<QIcon> numberedIcons() const { return m_numberedIcons; }
    void setNumberedIcons(const QList<QIcon> &icons) { m_numberedIcons = icons; }
    QString tableStyleSheet() const { return m_tableStyleSheet; }
    QIcon contextMenuIcon() const { return m_contextMenuIcon; }
    QString warningElementStyleSheet() const { return m_warningElementStyleSheet; }
    void setWarningElementStyleSheet(const QString &sheet) { m_warningElementStyleSheet = sheet; }
    int eqMarkerSize() const { return m_eqMarkerSize; }
    void setEqMarkerSize(int size) { m_eqMarkerSize = size; }
    int eqMarkerSizeHover() const { return m_eqMarkerSizeHover; }
    void setEqMarkerSizeHover(int size) { m_eqMarkerSizeHover = size; }

private:
    Palette() = default;

    QBrush m_tableSelectionBrush{QColor(0xdc, 0xff, 0xdc)};
    QColor m_alertTextColour{Qt::red};
    QColor m_weakTextColour{Qt::gray};
    QList<QIcon> m_numberedIcons;
    QString m_tableStyleSheet{QStringLiteral(
        "QTableView { selection-background-color: #dcffdc; selection-color: black; }"
        "QTableView:disabled { selection-background-color: #969696; }")};
    QIcon m_contextMenuIcon;
    QString m_warningElementStyleSheet;
    int m_eqMarkerSize = 14;
    int m_eqMarkerSizeHover = 14;
};

} // namespace Lzk
