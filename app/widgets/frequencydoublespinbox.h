#pragma once

#include <QDoubleSpinBox>

namespace Lzk {

// Frequency entry in Hz whose step grows with the value; with the kilohertz flag an
// unfocused box shows 2500 Hz as "2.5 kHz".
class FrequencyDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit FrequencyDoubleSpinBox(bool kilohertzDisplay, QWidget *parent = nullptr);

    QString textFromValue(double value) const override;
    void updateSuffix();

public slots:
    void onValueChanged(double value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_kilohertzDisplay = false;
};

} // namespace Lzk
