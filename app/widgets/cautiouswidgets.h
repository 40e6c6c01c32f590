#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace Lzk {

// Spin and combo boxes that change on a wheel turn only while they have the keyboard focus.
// Without focus the turn is swallowed, so neither the value nor an enclosing scroll area
// moves.

class CautiousSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit CautiousSpinBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

class CautiousDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit CautiousDoubleSpinBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

class CautiousComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CautiousComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace Lzk
