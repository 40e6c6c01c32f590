#pragma once

#include "cautiouswidgets.h"

namespace Lzk {

// Shows an italic placeholder while no entry is chosen.
class PlaceholderComboBox : public CautiousComboBox
{
    Q_OBJECT
public:
    using CautiousComboBox::CautiousComboBox;

    void setPlaceholderText(const QString &text);
    QString placeholderText() const { return m_placeholderText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_placeholderText;
};

} // namespace Lzk
