#include "frequencydoublespinbox.h"

#include "spinboxsteps.h"

namespace Lzk {

FrequencyDoubleSpinBox::FrequencyDoubleSpinBox(bool kilohertzDisplay, QWidget *parent)
    : QDoubleSpinBox(parent)
    , m_kilohertzDisplay(kilohertzDisplay)
{
    setKeyboardTracking(false);
    setDecimals(0);
    setSuffix(QStringLiteral(" Hz"));
    connect(this, &QDoubleSpinBox::valueChanged, this, &FrequencyDoubleSpinBox::onValueChanged);
}

void FrequencyDoubleSpinBox::onValueChanged(double value)
{
    setSingleStep(stepFor(FrequencySteps, value));
    updateSuffix();
}

void FrequencyDoubleSpinBox::updateSuffix()
{
    if (!m_kilohertzDisplay)
        return;
    setSuffix(hasFocus() || value() < 1000 ? QStringLiteral(" Hz") : QStringLiteral(" kHz"));
}

QString FrequencyDoubleSpinBox::textFromValue(double value) const
{
    if (hasFocus() || !m_kilohertzDisplay)
        return QDoubleSpinBox::textFromValue(value);
    return locale().toString(value < 1000 ? value : value / 1000, 'g', 6);
}

void FrequencyDoubleSpinBox::focusInEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusInEvent(event);
    updateSuffix();
}

void FrequencyDoubleSpinBox::focusOutEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusOutEvent(event);
    updateSuffix();
}

} // namespace Lzk
