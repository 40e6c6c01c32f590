#pragma once

#include <QList>
#include <QString>

class QIODevice;

namespace Lzk {

// Tab-separated table of curves over one frequency axis: "f [Hz]" then one column per curve,
// numbers with two decimals. Every curve must hold one value per x value.
class CsvCurveWriter
{
  public:
    explicit CsvCurveWriter(QList<double> xValuesHz);

    void addCurve(QString name, QList<double> values);
    // The device must be open; its errors are the caller's to check.
    void write(QIODevice *device) const;

  private:
    struct Curve
    {
        QString name;
        QList<double> values;
    };

    QList<double> m_xValuesHz;
    QList<Curve> m_curves;
};

} // namespace Lzk
